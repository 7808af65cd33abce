// The printer setting: where printed output goes and in which encoding.
// One reader for every edition (the native programs and the browser
// edition under Node), so that both take the same words the same way.
//
// VELDOR_PRINTER names a file that is appended to or, after a leading "|",
// a command that the stream is piped to (for example "|lp"); unset or
// empty, the file "veldor-printer.txt" in the current directory. Output is
// UTF-8; VELDOR_PRINTER_ENCODING=shift_jis (or shift-jis, sjis, cp932)
// sends the Shift-JIS bytes unchanged, for a printer that takes them.
//
// A file whose name ends in ".pdf" (any case) gets the jobs as the pages
// of a PDF instead (posix/pdf_printer.h); VELDOR_PRINTER_FORMAT=pdf asks
// for that whatever the name (unset or empty, the PDF file is
// "veldor-printer.pdf"), VELDOR_PRINTER_FORMAT=text for text. The PDF
// writer is VELDOR_PDF_WRITER when set.
#pragma once

#include <string>

namespace veldor {

inline constexpr const char* kDefaultPrinterFile = "veldor-printer.txt";
inline constexpr const char* kDefaultPdfFile = "veldor-printer.pdf";

// How long the end of a job waits for the printer command once its input is
// closed; after that the command is left running and the program goes on.
inline constexpr int kCommandWaitMs = 10000;

struct PrinterSetting {
    std::string target;  // a file path, or "|command"
    bool shift_jis = false;
    // The default file, not one the user named: it is never followed
    // through a symbolic link, so a link left in the working directory
    // cannot send the printout elsewhere.
    bool is_default = false;
    int command_wait_ms = kCommandWaitMs;
    bool pdf = false;          // the jobs as PDF pages, not text
    std::string pdf_writer{};  // the writer's path; empty: looked for (posix/pdf_printer.h)

    // Not read from the environment; the program sets them.
    std::string title{};        // heading every PDF page ("veldor 1.0")
    std::string program_dir{};  // the program's own directory, where the writer is looked for first

    bool is_command() const { return !target.empty() && target[0] == '|'; }
    std::string command() const { return is_command() ? target.substr(1) : std::string(); }
};

// The setting that the two variables' values give (null for one that is
// not set).
PrinterSetting printer_setting(const char* printer, const char* encoding, const char* format = nullptr,
                               const char* pdf_writer = nullptr);

// The setting of this process's environment.
PrinterSetting printer_setting_from_environment();

}  // namespace veldor
