// Where printed bytes go in the browser edition: the page's print pane, or
// under Node the printer file or command that VELDOR_PRINTER names (UTF-8,
// or Shift-JIS with VELDOR_PRINTER_ENCODING=shift_jis), as natively.
#pragma once

#include "console/printer.h"

namespace veldor::web {

class WebBackend;

// Appends each job to the print pane; a job ends at the stream's close.
// Printing long tables keeps the page running through the backend.
Printer::Opener page_printer(WebBackend& backend);

// The printer setting of the environment, under Node.
Printer::Opener node_printer();

}  // namespace veldor::web
