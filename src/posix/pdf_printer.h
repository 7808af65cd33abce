// The printer as a PDF file: every print job of the session becomes pages
// of it, made by the PDF writer veldor-pdf (pdf/pdf_writer.h), which the
// programs run because they cannot link cairo in.
//
// The file is made anew at the end of each job, from every job of the
// session so far, in a temporary file beside it that is renamed over it
// once the writer has ended well: whatever happens meanwhile (a fault, a
// signal, a failed job), the file is the whole PDF of the jobs before.
//
// The writer is VELDOR_PDF_WRITER when set, else veldor-pdf in the
// program's own directory, else the first on PATH (absolute entries only).
// Faults are printer errors, the device and the cause in words: no writer,
// a writer that cannot run, no font, a file that cannot be made 68; a full
// disk, or more printed text than a PDF here takes, 27; a writer that fails
// otherwise 25; any other fault of the file 57.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "console/printer.h"
#include "program_kit/interrupts.h"
#include "program_kit/printer_setting.h"

namespace veldor {

// The most printed text (Shift-JIS bytes) a session's PDF takes: about
// 2,000 pages, which the writer makes in about two seconds at each job.
inline constexpr std::size_t kPdfSessionBytes = 4 * 1024 * 1024;

// The writer the setting leads to; empty when there is none, with the
// places looked in described in `looked`.
std::string find_pdf_writer(const PrinterSetting& setting, std::string& looked);

// An opener whose jobs all go into the setting's PDF file (setting.pdf).
// The session's jobs are those handed over by the program that started
// this one, when it printed to the same file.
Printer::Opener pdf_printer_opener(PrinterSetting setting, Interrupts* interrupts = nullptr);

// The hand-over to the other program (an exec) keeps the session: veldor,
// mirtas and veldor again print into one PDF, as into one text file. The
// jobs go in a sealed memory file left open across the exec and named in
// VELDOR_PDF_SESSION. Returns its descriptor, -1 when there is nothing to
// hand over; after an exec that failed, give it to pdf_session_kept.
int pdf_session_to_hand_over();
void pdf_session_kept(int fd);

}  // namespace veldor
