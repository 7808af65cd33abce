/*
 * Splits the print stream into jobs and lines, divides the lines into pages, and maps a Shift-JIS
 * line to UTF-8 with its printed columns. read_jobs returns views into its input, not copies, so
 * the caller's buffer must outlive the jobs. paginate refers to jobs and lines by index, and
 * cells_of converts one line at a time for drawing.
 */
#include "pdf/sheet.h"

#include <algorithm>

#include "console/sjis.h"
#include "pdf/pdf_writer.h"

namespace veldor::sheet {

std::vector<Job> read_jobs(std::string_view input) {
    std::vector<Job> jobs;
    if (input.empty() || input[0] != pdf_writer::kRecordStart) return jobs;
    while (!input.empty()) {
        input.remove_prefix(1);  // the record's form feed
        const std::size_t end = input.find(pdf_writer::kRecordStart);
        std::string_view record = input.substr(0, end);
        // The next form feed stays in front, so the byte removed at the top of the loop is again a
        // record start.
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end);

        Job job;
        const std::size_t nl = record.find('\n');
        std::string_view heading = record.substr(0, nl);
        record = nl == std::string_view::npos ? std::string_view{} : record.substr(nl + 1);
        const std::size_t tab = heading.find(pdf_writer::kFieldEnd);
        job.title = heading.substr(0, tab);
        if (tab != std::string_view::npos) job.when = heading.substr(tab + 1);
        // Lines end with CR LF; a lone LF is taken too. A job that stopped
        // inside a line (the printer's column runs on to the next job) ends
        // with that part of the line.
        while (!record.empty()) {
            const std::size_t lf = record.find('\n');
            std::string_view line = record.substr(0, lf);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            job.lines.push_back(line);
            record = lf == std::string_view::npos ? std::string_view{} : record.substr(lf + 1);
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// lines_per_page must be at least 1, or `first` would never advance. At 48 a page, 100 lines give
// pages starting at 0, 48 and 96, the last with 4 lines.
std::vector<Page> paginate(const std::vector<Job>& jobs, std::size_t lines_per_page) {
    std::vector<Page> pages;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const std::size_t n = jobs[j].lines.size();
        std::size_t first = 0;
        do {
            const std::size_t count = std::min(lines_per_page, n - first);
            pages.push_back({j, first, count});
            first += count;
        } while (first < n);
    }
    return pages;
}

Cells cells_of(std::string_view s) {
    Cells c;
    c.utf8.reserve(s.size() * 3 / 2);
    c.column.reserve(s.size() * 3 / 2 + 1);
    int col = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t size = sjis::char_size(s, i);
        const std::size_t at = c.utf8.size();
        sjis::append_as_utf8(c.utf8, s.substr(i, size));
        // An ASCII letter, then a kanji of three UTF-8 bytes, gives columns 0, 1, 1, 1 and the
        // closing 3.
        c.column.insert(c.column.end(), c.utf8.size() - at, col);
        col += static_cast<int>(size);
        i += size;
    }
    c.column.push_back(col);
    return c;
}

}  // namespace veldor::sheet
