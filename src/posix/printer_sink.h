// Where printed output goes on this machine: the file or command of the
// printer setting (program_kit/printer_setting.h).
//
// One print job, one opening: a file is opened and appended to, a command
// started with the job's first line and its input closed and the command
// waited for at the job's end, so each print is submitted at once.
//
// Faults are the printer errors: a file that cannot be opened, a FIFO with
// no reader, a command that cannot be run (the shell's status 126 or 127)
// is 68; a full disk 27; a command that stops reading, ends with another
// non-zero status or by a signal 25; any other write fault 57. Each fault
// carries the device and its cause in words (Error::cause), for the line
// under its report and on standard error.
//
// A setting for a PDF (setting.pdf) goes to posix/pdf_printer.h instead.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/printer.h"
#include "program_kit/interrupts.h"
#include "program_kit/printer_setting.h"

namespace veldor {

// Bytes collected before a write: a job of a few lines is one write, a long
// table one write per 64 KiB.
inline constexpr std::size_t kPrinterBufferBytes = 64 * 1024;

// What the user should be told on standard error at the end of the run.
struct PrinterNotes {
    std::vector<std::string> left_running;  // commands that outlived their wait
};

// Opens the sink that the setting names; raises 68 if it cannot.
// interrupts: seen while a write or the end of a job waits on the command
// or a FIFO (null or fd -1 when nobody catches signals). notes: where the
// commands left running are told (may be null).
std::unique_ptr<PrinterSink> open_printer(const PrinterSetting& setting, Interrupts* interrupts = nullptr,
                                          PrinterNotes* notes = nullptr);

// An opener for Printer that opens a sink of the setting for each job.
Printer::Opener printer_opener(PrinterSetting setting, Interrupts* interrupts = nullptr, PrinterNotes* notes = nullptr);

}  // namespace veldor
