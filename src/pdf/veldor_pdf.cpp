// veldor-pdf: print jobs as the pages of a PDF (pdf/pdf_writer.h).
//
//   veldor-pdf [--font FAMILY] [--] FILE < jobs
//
// A4 pages, the printed text in the fixed-width font at its printed
// columns (a full-width character two columns, whatever advance the font
// gives it), the glyphs embedded and the text kept selectable; over each
// page the job's title, its date and time and the page's number. The file
// is written in place: the printer sink gives a temporary name and renames
// it once this has ended well.
#include <fcntl.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <cairo-pdf.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "pdf/pdf_writer.h"
#include "pdf/sheet.h"

namespace {

using namespace veldor;

// ===== Page geometry (PDF points) =====

constexpr double kPageWidth = 595.276;  // A4
constexpr double kPageHeight = 841.890;
constexpr int kColumns = 80;
constexpr double kTextSize = 11.0;
constexpr double kCell = kTextSize / 2;  // one printed column
constexpr double kLinePitch = 15.0;
constexpr double kLeft = (kPageWidth - kColumns * kCell) / 2;
constexpr double kRight = kLeft + kColumns * kCell;
constexpr double kHeadingSize = 9.0;
constexpr double kHeadingBaseline = 48.0;
constexpr double kRuleAt = 56.0;
constexpr double kFirstBaseline = 80.0;
constexpr double kBottom = kPageHeight - 48.0;
constexpr std::size_t kLinesPerPage = static_cast<std::size_t>((kBottom - kFirstBaseline) / kLinePitch) + 1;

[[noreturn]] void die(int status, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", pdf_writer::kProgram, why.c_str());
    std::exit(status);
}

int status_of_write_fault(int e) {
    return e == ENOSPC || e == EDQUOT || e == EFBIG ? pdf_writer::kNoSpace : pdf_writer::kFault;
}

// ===== Input and output =====

std::string read_all(int fd) {
    std::string in;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            in.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return in;
        } else if (errno != EINTR) {
            die(pdf_writer::kFault, std::string("standard input: ") + std::strerror(errno));
        }
    }
}

struct Output {
    int fd = -1;
    int error = 0;  // the first write fault
};

cairo_status_t write_out(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Output*>(closure);
    while (length > 0 && out->error == 0) {
        const ssize_t n = ::write(out->fd, data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<unsigned int>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            out->error = n < 0 ? errno : EIO;
        }
    }
    return out->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// ===== The font =====

// Pango falls back to whatever fontconfig finds for a family that is not
// installed; a page in another font would not keep its columns, so that is
// an error here, said with what was offered instead.
PangoFontDescription* font_of(PangoContext* context, const char* family, double size) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family);
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    PangoFont* font = pango_font_map_load_font(pango_context_get_font_map(context), context, desc);
    std::string got;
    if (font != nullptr) {
        PangoFontDescription* found = pango_font_describe(font);
        const char* name = pango_font_description_get_family(found);
        got = name != nullptr ? name : "";
        pango_font_description_free(found);
        g_object_unref(font);
    }
    if (g_ascii_strcasecmp(got.c_str(), family) != 0) {
        pango_font_description_free(desc);
        die(pdf_writer::kNoFont, "font \"" + std::string(family) + "\" is not installed" +
                                     (got.empty() ? std::string(" (no font found at all)")
                                                  : " (fontconfig offers \"" + got + "\" instead)") +
                                     "; on Debian it is in fonts-noto-cjk");
    }
    return desc;
}

// ===== Drawing =====

// One printed line, each character at its own column: the font's advance
// is replaced by the character's columns, the glyph centred in them.
void draw_line(cairo_t* cr, PangoLayout* layout, std::string_view sjis_line, double baseline) {
    const sheet::Cells cells = sheet::cells_of(sjis_line);
    if (cells.utf8.empty()) return;
    pango_layout_set_text(layout, cells.utf8.data(), static_cast<int>(cells.utf8.size()));
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    const int cell = static_cast<int>(kCell * PANGO_SCALE);
    for (GSList* r = line->runs; r != nullptr; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        PangoGlyphString* glyphs = run->glyphs;
        const int item_end = run->item->offset + run->item->length;
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
            PangoGlyphInfo& g = glyphs->glyphs[i];
            const int start = run->item->offset + glyphs->log_clusters[i];
            if (i > 0 && glyphs->log_clusters[i] == glyphs->log_clusters[i - 1]) {
                g.geometry.width = 0;  // a further glyph of the same character
                continue;
            }
            int end = item_end;
            for (int k = i + 1; k < glyphs->num_glyphs; ++k) {
                if (glyphs->log_clusters[k] != glyphs->log_clusters[i]) {
                    end = run->item->offset + glyphs->log_clusters[k];
                    break;
                }
            }
            const auto at = [&](int byte) { return cells.column[static_cast<std::size_t>(byte)]; };
            const int width = (at(end) - at(start)) * cell;
            g.geometry.x_offset += (width - g.geometry.width) / 2;
            g.geometry.width = width;
        }
    }
    cairo_move_to(cr, kLeft, baseline);
    pango_cairo_show_layout_line(cr, line);
}

void draw_text(cairo_t* cr, PangoLayout* layout, const std::string& text, double x, double baseline, double align) {
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    cairo_move_to(cr, x - align * logical.width / PANGO_SCALE, baseline);
    pango_cairo_show_layout_line(cr, line);
}

// The job's title on the left, its date and time in the middle, the page
// number on the right; a thin rule under them.
void draw_heading(cairo_t* cr, PangoLayout* layout, const sheet::Job& job, std::size_t page, std::size_t pages) {
    draw_text(cr, layout, std::string(job.title), kLeft, kHeadingBaseline, 0.0);
    draw_text(cr, layout, std::string(job.when), (kLeft + kRight) / 2, kHeadingBaseline, 0.5);
    draw_text(cr, layout, std::to_string(page) + " / " + std::to_string(pages), kRight, kHeadingBaseline, 1.0);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, kLeft, kRuleAt);
    cairo_line_to(cr, kRight, kRuleAt);
    cairo_stroke(cr);
}

}  // namespace

// Fontconfig and pango keep their caches until the process ends; a leak
// checker built in (the sanitizer build) is not to count them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libglib\nleak:libgobject\nleak:libharfbuzz\n";
}

int main(int argc, char** argv) {
    const char* family = pdf_writer::kFont;
    const char* path = nullptr;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--font" && i + 1 < argc) {
            family = argv[++i];
        } else if ((options && !a.empty() && a[0] == '-') || path != nullptr) {
            path = nullptr;
            break;
        } else {
            path = argv[i];
        }
    }
    if (path == nullptr) {
        std::fprintf(stderr, "usage: %s [--font FAMILY] [--] FILE < jobs\n", pdf_writer::kProgram);
        return pdf_writer::kUsage;
    }

    // The font first: without it nothing is read or written.
    PangoFontMap* fonts = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(fonts);
    cairo_font_options_t* font_options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(font_options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(font_options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, font_options);
    pango_context_set_round_glyph_positions(context, FALSE);
    PangoFontDescription* text_font = font_of(context, family, kTextSize);
    PangoFontDescription* heading_font = font_of(context, family, kHeadingSize);

    const std::string input = read_all(STDIN_FILENO);
    const std::vector<sheet::Job> jobs = sheet::read_jobs(input);
    if (jobs.empty()) die(pdf_writer::kUsage, "standard input holds no print job");
    const std::vector<sheet::Page> pages = sheet::paginate(jobs, kLinesPerPage);

    Output out;
    do {
        out.fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
    } while (out.fd < 0 && errno == EINTR);
    if (out.fd < 0) die(pdf_writer::kFault, std::string(path) + ": " + std::strerror(errno));

    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write_out, &out, kPageWidth, kPageHeight);
    const std::string title(jobs.front().title);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, pdf_writer::kProgram);
    cairo_t* cr = cairo_create(surface);
    pango_cairo_update_context(cr, context);
    // Unhinted: the surface's own options would round advances to whole
    // points, and the glyphs would sit off the middle of their columns.
    pango_cairo_context_set_font_options(context, font_options);
    PangoLayout* text = pango_layout_new(context);
    pango_layout_set_font_description(text, text_font);
    PangoLayout* heading = pango_layout_new(context);
    pango_layout_set_font_description(heading, heading_font);
    cairo_set_source_rgb(cr, 0, 0, 0);

    for (std::size_t p = 0; p < pages.size() && out.error == 0; ++p) {
        const sheet::Page& page = pages[p];
        const sheet::Job& job = jobs[page.job];
        draw_heading(cr, heading, job, p + 1, pages.size());
        for (std::size_t l = 0; l < page.count; ++l) {
            draw_line(cr, text, job.lines[page.first + l], kFirstBaseline + static_cast<double>(l) * kLinePitch);
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    g_object_unref(text);
    g_object_unref(heading);
    pango_font_description_free(text_font);
    pango_font_description_free(heading_font);
    cairo_font_options_destroy(font_options);
    g_object_unref(context);
    g_object_unref(fonts);

    if (out.error != 0) die(status_of_write_fault(out.error), std::string(path) + ": " + std::strerror(out.error));
    if (status != CAIRO_STATUS_SUCCESS) die(pdf_writer::kFault, cairo_status_to_string(status));
    if (::close(out.fd) != 0 && errno != EINTR) {
        die(status_of_write_fault(errno), std::string(path) + ": " + std::strerror(errno));
    }
    return 0;
}
