/*
 * Turns two optional strings, given by the caller or read from the environment, into a
 * PrinterSetting without opening or checking the target.
 */
#include "posix/printer_setting.h"

#include <cstdlib>
#include <string_view>

namespace veldor {

PrinterSetting printer_setting(const char* printer, const char* encoding) {
    PrinterSetting s;
    s.is_default = printer == nullptr || *printer == '\0';
    s.target = s.is_default ? kDefaultPrinterFile : printer;
    if (encoding != nullptr) {
        const std::string_view e = encoding;
        // The match is exact and case-sensitive: "SJIS", like an unknown word, leaves the output
        // in UTF-8.
        s.shift_jis = e == "shift_jis" || e == "shift-jis" || e == "sjis" || e == "cp932";
    }
    return s;
}

PrinterSetting printer_setting_from_environment() {
    return printer_setting(std::getenv("VELDOR_PRINTER"), std::getenv("VELDOR_PRINTER_ENCODING"));
}

}  // namespace veldor
