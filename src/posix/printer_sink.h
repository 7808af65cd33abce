// Where printed output goes on this machine.
//
// VELDOR_PRINTER names a file that is appended to or, after a leading "|",
// a command that the stream is piped to (for example "|lp"); unset or empty,
// the file "veldor-printer.txt" in the current directory. Output is UTF-8;
// VELDOR_PRINTER_ENCODING=shift_jis sends the Shift-JIS bytes unchanged,
// for a printer that takes them.
//
// Faults are the printer errors: a file or command that cannot be opened is
// 68; a full disk 27; a command that has gone away (broken pipe) 25; any
// other write fault 57.
#pragma once

#include <memory>
#include <string>

#include "console/printer.h"

namespace veldor {

inline constexpr const char* kDefaultPrinterFile = "veldor-printer.txt";

struct PrinterSetting {
    std::string target;  // a file path, or "|command"
    bool shift_jis = false;
};

PrinterSetting printer_setting_from_environment();

// Opens the sink that the setting names; raises 68 if it cannot.
std::unique_ptr<PrinterSink> open_printer(const PrinterSetting& setting);

// An opener for Printer that opens the sink of the setting.
Printer::Opener printer_opener(PrinterSetting setting);

}  // namespace veldor
