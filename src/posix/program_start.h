// The start of a program: the standard descriptors made safe, and the
// other program started in place of this one.
//
// The other program's executable is looked for in the directory of the
// running program's own executable, never in the working directory and
// never through PATH, under its name in lower case ("MIRTAS" is the file
// mirtas). Missing is error 53, a name that is not a plain file name 64,
// not allowed to run 75, too many open files 67.
#pragma once

#include <string>

#include "console/console.h"

namespace veldor {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens later (the printer file) takes the place
// of standard input, output or error. Called before anything is opened;
// ends the process with status 2 if /dev/null cannot be opened.
void open_standard_descriptors();

// The directory of the running program's executable: where the link
// self_exe ("/proc/self/exe") points, or else, without that link, the
// file that argv0 names when it holds a path (absolute, or relative to
// the working directory; called at start, before any change of it).
// Empty when neither tells: an argv0 without a slash was found through
// PATH and says nothing of where the file is.
std::string program_directory(const char* self_exe, const char* argv0);

class ExecStarter : public ProgramStarter {
public:
    // directory: where the programs are (program_directory); empty when
    // that is not known, and then every start fails as a missing file.
    explicit ExecStarter(std::string directory);

    void check(std::string_view name) override;
    int replace(std::string_view name, std::span<const std::string> args) override;

    std::string path_of(std::string_view name) const;

private:
    std::string directory_;
};

}  // namespace veldor
