// The jobs on the PDF writer's standard input (pdf/pdf_writer.h) and how
// they fall onto pages: each job starts a page of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veldor::sheet {

struct Job {
    std::string_view title;
    std::string_view when;
    std::vector<std::string_view> lines;  // Shift-JIS, without their line ends
};

// The jobs of `input`, which must start with a record; empty when it does
// not (bytes before the first record cannot be placed on a page).
std::vector<Job> read_jobs(std::string_view input);

struct Page {
    std::size_t job;
    std::size_t first;  // the job's line at the top of the page
    std::size_t count;
};

// A job with no line still gets its page, with only the heading.
std::vector<Page> paginate(const std::vector<Job>& jobs, std::size_t lines_per_page);

// The line as UTF-8, with the column at which each of its bytes' character
// starts (and the line's width at the end): a one-byte Shift-JIS character
// takes one column, a two-byte one two, as on the printer.
struct Cells {
    std::string utf8;
    std::vector<int> column;  // utf8.size() + 1 entries
};
Cells cells_of(std::string_view sjis_line);

}  // namespace veldor::sheet
