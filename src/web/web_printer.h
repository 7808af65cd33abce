// Where printed bytes go in the browser edition: the page's print pane, or
// under Node the printer file or command that VELDOR_PRINTER names (UTF-8,
// or Shift-JIS with VELDOR_PRINTER_ENCODING=shift_jis), as natively.
#pragma once

#include <string>
#include <vector>

#include "console/printer.h"

namespace veldor::web {

class WebBackend;

// Appends each job to the print pane; a job ends at the stream's close.
// Printing long tables keeps the page running through the backend.
Printer::Opener page_printer(WebBackend& backend);

// What the native programs tell on standard error at their end beside the
// cause of a printer fault (which the error carries): commands left running.
struct NodePrinterNotes {
    std::vector<std::string> left_running;
};

// The printer setting of the environment, under Node.
Printer::Opener node_printer(NodePrinterNotes* notes);

}  // namespace veldor::web
