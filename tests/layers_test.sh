#!/usr/bin/env bash
# The pure layers include nothing but the C++ standard library (and the
# compiler's WebAssembly and SSE2 vector operations, and {fmt}'s header-only
# shortest digits, pure too) and each other: no POSIX, no ncurses, no C
# library converter.
#   layers_test.sh SOURCE_DIR
set -euo pipefail
src=$1/src
std='algorithm|array|bit|cassert|cerrno|charconv|cmath|compare|concepts|cstddef|cstdint|cstdio|cstdlib|cstring|deque|functional|initializer_list|iterator|limits|map|memory|numeric|optional|span|string|string_view|tuple|type_traits|unordered_map|utility|variant|vector'
status=0
for dir in console terminal; do
  while IFS= read -r line; do
    echo "not a standard C++ header in src/$dir: $line" >&2
    status=1
  done < <(grep -HnE '^#include <' "$src/$dir"/*.h "$src/$dir"/*.cpp | grep -vE "#include <(($std)|wasm_simd128\.h|emmintrin\.h|fmt/format\.h)>" || true)
  while IFS= read -r line; do
    echo "src/$dir reaches outside the pure layers: $line" >&2
    status=1
  done < <(grep -HnE '^#include "' "$src/$dir"/*.h "$src/$dir"/*.cpp | grep -vE '#include "(console|terminal)/' || true)
done
# The command line's code (src/cli) is pure too, so that the browser
# edition links it: the standard library and the project's pure layers and
# screens, no POSIX (the clock of the progress line is the standard
# library's); the machine side is src/programs/cli_main.cpp natively and
# src/web/node_cli.cpp under Node, both handing their ends to one runner.
cli_std="$std|charconv|chrono|vector"
while IFS= read -r line; do
  echo "not a standard C++ header in src/cli: $line" >&2
  status=1
done < <(grep -HnE '^#include <' "$src"/cli/*.h "$src"/cli/*.cpp | grep -vE "#include <($cli_std)>" || true)
while IFS= read -r line; do
  echo "src/cli reaches the machine side: $line" >&2
  status=1
done < <(grep -HnE '^#include "(posix|programs|web)/' "$src"/cli/*.h "$src"/cli/*.cpp || true)
# The catalogue of screens (src/catalogue) sits below the menus, the
# command line and the programs, which read it, and above the screens it
# lists: the screens never look themselves up in it, and it includes
# nothing of the rooms that read it. Pure as well, for the browser edition.
while IFS= read -r line; do
  echo "not a standard C++ header in src/catalogue: $line" >&2
  status=1
done < <(grep -HnE '^#include <' "$src"/catalogue/*.h "$src"/catalogue/*.cpp | grep -vE "#include <($std|stdexcept)>" || true)
while IFS= read -r line; do
  echo "src/catalogue reaches above the screens: $line" >&2
  status=1
done < <(grep -HnE '^#include "' "$src"/catalogue/*.h "$src"/catalogue/*.cpp |
           grep -vE '#include "(console|screen_kit|calculators|conversions|catalogue)/' || true)
for dir in screen_kit calculators conversions mirtas; do
  while IFS= read -r line; do
    echo "src/$dir reaches above the screens: $line" >&2
    status=1
  done < <(grep -HnE '^#include "' "$src/$dir"/*.h "$src/$dir"/*.cpp |
             grep -vE '#include "(console|screen_kit|calculators|conversions|mirtas)/' || true)
done
# The program kit (src/program_kit) is shared by the native programs and
# the browser edition: the standard library, read and write on a
# descriptor, and the console model; nothing of the terminal backend.
while IFS= read -r line; do
  echo "not a standard C++ header in src/program_kit: $line" >&2
  status=1
done < <(grep -HnE '^#include <' "$src"/program_kit/*.h "$src"/program_kit/*.cpp | grep -vE "#include <($std|unistd\.h)>" || true)
while IFS= read -r line; do
  echo "src/program_kit reaches outside the console model: $line" >&2
  status=1
done < <(grep -HnE '^#include "' "$src"/program_kit/*.h "$src"/program_kit/*.cpp | grep -vE '#include "(console|program_kit)/' || true)
# The model does not know the terminal renderer.
if grep -HnE '^#include "terminal/' "$src"/console/*.h "$src"/console/*.cpp; then status=1; fi
exit $status
