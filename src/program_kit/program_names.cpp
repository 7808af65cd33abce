/*
 * Checks and recases program names byte by byte with plain ASCII ranges, and puts together the
 * closing lines for standard error, as strings that the caller has to write out.
 */
#include "program_kit/program_names.h"

namespace veldor {

bool plain_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    // A byte of a multi-byte character falls outside these ranges, whether char is signed or not,
    // so such a name is refused.
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

std::string lower_case(std::string_view name) {
    std::string s;
    for (char c : name) s += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return s;
}

std::string upper_case(std::string_view name) {
    std::string s;
    for (char c : name) s += static_cast<char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
    return s;
}

std::string end_of_run_lines(std::string_view program, int status, std::string_view cause,
                             const std::vector<std::string>& left_running) {
    std::string out;
    const auto line = [&](std::string_view text) {
        out.append(program);
        out += ": ";
        out.append(text);
        out += '\n';
    };
    // The cause is dropped for every status but 1; the notes are kept whatever the status. With
    // neither, the result is empty.
    if (status == 1 && !cause.empty()) line(cause);
    for (const std::string& note : left_running) line(note);
    return out;
}

}  // namespace veldor
