// What the programs and their PDF writer (veldor-pdf) agree on.
//
// The programs link statically and cairo cannot be linked into them, so a
// print job becomes PDF pages in a program of its own: the printer sink
// runs it once per job, with every job of the session so far on its
// standard input and the file to write as its one argument.
//
// Standard input: one record per job, each a form feed, the job's title, a
// tab, the date and time of the job, a line feed, then the job's printed
// text in Shift-JIS, 80 columns a line, each line ending with CR LF, as the
// printer stream gives it. The printed text never holds a form feed or a
// tab (the printer drops control characters), so neither can be mistaken.
#pragma once

namespace veldor::pdf_writer {

inline constexpr const char* kProgram = "veldor-pdf";
inline constexpr const char* kFont = "Noto Sans Mono CJK JP";
inline constexpr char kRecordStart = '\f';
inline constexpr char kFieldEnd = '\t';

// Exit statuses besides 0 and the usage error's 2.
inline constexpr int kFault = 1;
inline constexpr int kUsage = 2;
inline constexpr int kNoFont = 3;   // the font is not installed
inline constexpr int kNoSpace = 4;  // the disk or a size limit is full

}  // namespace veldor::pdf_writer
