# Included by tests/CMakeLists.txt.

# ===== Exact numbers: the screens' formulas reached through their keys =====
# exact_screens.cpp is shared by the exact-number tests and the search tool
# that finds their cases (tools/exact_search.cpp, see the README); the tool's
# short run checks that its copies of the formulas still match the code.
target_sources(veldor_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/exact_screens.cpp)
add_executable(exact_search ${PROJECT_SOURCE_DIR}/tools/exact_search.cpp ${CMAKE_CURRENT_SOURCE_DIR}/exact_screens.cpp)
target_include_directories(exact_search PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(exact_search PRIVATE veldor_screens mirtas_screens)
add_test(NAME exact_search COMMAND exact_search --samples 1500)
set_tests_properties(exact_search PROPERTIES TIMEOUT 120)

# ===== The real terminal, case by case =====
# terminal_e2e.sh and terminal_suite.sh run the cases they are given; each
# case is a test of its own (terminal_e2e.keys, terminal_suite.layout, ...),
# the names read from the scripts' own lists. A case stops itself after 60 s
# (TERMINAL_CASE_LIMIT) and cleans up its tmux server; CTest's limit is the
# last resort.
foreach(script terminal_e2e terminal_suite)
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${script}.sh case_line REGEX "^(ALL_CASES|GROUP_NAMES)=\\(")
  string(REGEX REPLACE "^[A-Z_]+=\\(([^)]*)\\).*" "\\1" case_names "${case_line}")
  string(REPLACE " " ";" case_names "${case_names}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${script}.sh)
  foreach(name ${case_names})
    add_test(NAME ${script}.${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${script}.sh ${CMAKE_BINARY_DIR}/bin ${name})
    set_tests_properties(${script}.${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
  endforeach()
endforeach()
