// The names of the two programs as each edition spells them: "VELDOR" in
// the model and the hand-over, veldor as the file and at the head of the
// lines on standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veldor {

// A name the other program may be started by: 1 to 64 ASCII letters,
// digits, '_' or '-', so that it can never name a path.
bool plain_name(std::string_view name);

// The ASCII letters in lower or upper case, any other byte as it is (never
// the locale's rules: "VELDOR" is veldor under every locale).
std::string lower_case(std::string_view name);
std::string upper_case(std::string_view name);

// What a run tells on standard error once the terminal is the user's
// again, each line after "program: ": the cause of an error report (status
// 1), then each printer command that outlived its wait.
std::string end_of_run_lines(std::string_view program, int status, std::string_view cause,
                             const std::vector<std::string>& left_running);

}  // namespace veldor
