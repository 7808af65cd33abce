/*
 * Settles the target first, because the choice between PDF and text looks at it, then takes over
 * the writer and the encoding, which depend on nothing else. The rules see only the strings passed
 * in; the wrapper at the end fetches them from the environment.
 */
#include "program_kit/printer_setting.h"

#include <cstdlib>
#include <string_view>

namespace veldor {

namespace {

bool ends_in_pdf(std::string_view name) {
    // For a shorter name, size() - 4 would wrap around and substr would throw.
    if (name.size() < 4) return false;
    std::string_view end = name.substr(name.size() - 4);
    const char pdf[] = ".pdf";
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
        if (c != pdf[i]) return false;
    }
    return true;
}

}  // namespace

PrinterSetting printer_setting(const char* printer, const char* encoding, const char* format, const char* pdf_writer) {
    PrinterSetting s;
    const std::string_view f = format != nullptr ? format : "";
    s.is_default = printer == nullptr || *printer == '\0';
    s.target = s.is_default ? (f == "pdf" ? kDefaultPdfFile : kDefaultPrinterFile) : printer;
    // The word wins over the name: "text" keeps out.pdf as text, and a command gets PDF only by
    // the exact word "pdf". Another word, such as "PDF", counts as unset.
    s.pdf = f == "pdf" || (f != "text" && !s.is_command() && ends_in_pdf(s.target));
    if (pdf_writer != nullptr) s.pdf_writer = pdf_writer;
    if (encoding != nullptr) {
        const std::string_view e = encoding;
        s.shift_jis = e == "shift_jis" || e == "shift-jis" || e == "sjis" || e == "cp932";
    }
    return s;
}

PrinterSetting printer_setting_from_environment() {
    return printer_setting(std::getenv("VELDOR_PRINTER"), std::getenv("VELDOR_PRINTER_ENCODING"),
                           std::getenv("VELDOR_PRINTER_FORMAT"), std::getenv("VELDOR_PDF_WRITER"));
}

}  // namespace veldor
