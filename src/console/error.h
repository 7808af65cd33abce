// Numbered errors of the system and the ways a program ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veldor {

// An error of the system: a numbered condition with a fixed message.
// Thrown from arithmetic and console operations; dispatched by the program's
// top level to its error handler or to the error report.
struct Error {
    int code;
    // A printer fault's device and cause in words (UTF-8), for one line
    // under the report; empty for every other error.
    std::string cause{};
};

// Known error numbers.
namespace err {
inline constexpr int kBadArgument = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kDivisionByZero = 11;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kFileNotFound = 53;
inline constexpr int kIoError = 57;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPathAccess = 75;
}  // namespace err

// The fixed message of an error, UTF-8; the number is part of the text.
std::string_view error_message(int code);

// Thrown to end the program: unwinds to main, which restores the console
// and exits with this status. end_program, the error report and a closed
// input all end this way so that every destructor runs.
struct ProgramExit {
    int status;
};

}  // namespace veldor
