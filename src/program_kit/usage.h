// What both editions answer to their arguments before a program starts:
// -h/--help and -V/--version, the program's own arguments, and the usage
// for anything else. Pure, so that the native programs and the browser
// edition under Node give byte for byte the same answers.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace veldor {

// Takes the program's own arguments (for the body to use); false when one
// is not the program's, with what is wrong in the string (as a fault's line
// says it: `unknown argument "X"`, `D given twice`).
using ArgumentReader = std::function<bool(std::span<const std::string> args, std::string& bad)>;

// The language of the usage. The screens are Japanese whatever it is.
enum class Language { English, Japanese };

// As a message catalogue chooses: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty; Japanese when it starts with "ja". Null for
// a variable that is not set.
Language message_language(const char* lc_all, const char* lc_messages, const char* lang);
// The same, of this process's environment.
Language message_language_from_environment();

// The --help text of `prog` ("veldor" or "mirtas").
std::string usage_text(std::string_view prog, Language language = Language::English);

struct ArgumentAnswer {
    int status;       // -1: no answer, the program runs with its arguments
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// args: the user's arguments, without the program's name. `version` is the
// project's version.
ArgumentAnswer answer_arguments(std::string_view prog, std::span<const std::string> args, const ArgumentReader& read,
                                std::string_view version, Language language = Language::English);

}  // namespace veldor
