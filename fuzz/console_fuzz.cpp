// The console model's writing rules over arbitrary byte strings.
//
// The input is a list of console operations (put_text, put_line,
// put_field_line, define_key, show_key_labels, clear_screen, set_colour,
// read_line and read_number with typed keys, poll_key, and printing) with
// their arguments. After every operation:
// - the cursor is inside the text window (lines 1 to rows - 1, columns
//   1 to 80), in the pending-wrap state only at column 80 (checked at every
//   key too), and nothing stands after it in the window;
// - every full-width character is a WideLeft cell followed by its
//   WideRight cell on the same line;
// - every line of screen_text() is valid UTF-8 and no wider than 80
//   columns, counting East Asian wide characters as two;
// - the key-label line is the one that the ten key strings and the shown
//   flag give, and it changes only through the label operations;
// - the operations that only write (put_text, put_line, put_field_line,
//   clear_screen) leave the grid exactly as a small model of the writing
//   rules written here does;
// - define_key keeps at most 15 bytes of whole characters;
// - the printed stream is the printable bytes in order, every line ending
//   in CR LF and no wider than 80 columns.
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/printer.h"
#include "console/screen_text.h"
#include "console/sjis.h"
#include "console/using_format.h"
#include "fuzz_check.h"

using veldor::Cell;
using veldor::CellKind;
using veldor::Key;
using veldor::KeyKind;
using veldor::Screen;

namespace {

constexpr int kCols = Screen::kColumns;

bool control(unsigned char b) { return b < 0x20 || b == 0x7F; }

// ===== Grid invariants =====

FUZZ_CHECKER void check_cursor(const Screen& s) {
    FUZZ_CHECK(s.cursor_row() >= 1 && s.cursor_row() <= s.text_rows(), "the cursor is on a line of the text window");
    FUZZ_CHECK(s.cursor_col() >= 1 && s.cursor_col() <= kCols, "the cursor is in columns 1 to 80");
    FUZZ_CHECK(!s.pending_wrap() || s.cursor_col() == kCols, "the pending wrap only after column 80");
}

// The cells of one line: checked whenever the line has changed since its
// last check, as it depends on nothing else.
FUZZ_CHECKER void check_line_cells(const Screen& s, int r) {
    const Cell* line = s.row(r);
    for (int c = 1; c <= kCols; ++c) {
        const Cell& cell = line[c - 1];
        if (cell.kind == CellKind::WideLeft) {
            FUZZ_CHECK(c < kCols, "a full-width character does not start in column 80");
            const Cell& right = line[c];
            FUZZ_CHECK(right.kind == CellKind::WideRight && right.b0 == cell.b0 && right.b1 == cell.b1,
                       "a WideLeft cell is followed by its WideRight cell");
        } else if (cell.kind == CellKind::WideRight) {
            FUZZ_CHECK(c > 1 && line[c - 2].kind == CellKind::WideLeft, "a WideRight cell follows a WideLeft cell");
        } else if (cell.kind == CellKind::Half) {
            FUZZ_CHECK(!control(cell.b0) && !fuzz::lead_byte(cell.b0), "a half-width cell holds a printable byte");
        } else {
            FUZZ_CHECK(r == s.label_row(), "control symbols only in the key labels");
        }
    }
    const std::string text = veldor::line_text(s, r);
    const int w = fuzz::columns(text);
    if (w < 0 || w > kCols) {
        std::fprintf(stderr, "line %d:", r);
        for (char c : text) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
        std::fprintf(stderr, "\n");
    }
    FUZZ_CHECK(w >= 0, "a screen line is valid UTF-8 without control characters");
    FUZZ_CHECK(w <= kCols, "a screen line is no wider than 80 columns");
}

FUZZ_CHECKER void check_grid(const Screen& s, fuzz::ChangedLines& lines) {
    const int text_rows = s.text_rows();
    check_cursor(s);
    // Each line's cells and text, for the lines that changed since the last
    // check (every line the first time).
    lines.each_row(s, [&s](int r) { check_line_cells(s, r); });
    // Nothing after the cursor: the text window is written in order.
    for (int r = s.cursor_row(); r <= text_rows; ++r) {
        const int from = r > s.cursor_row() ? 1 : s.cursor_col() + (s.pending_wrap() ? 1 : 0);
        const Cell* line = s.row(r);
        for (int c = from; c <= kCols; ++c) {
            const Cell& cell = line[c - 1];
            FUZZ_CHECK(cell.kind == CellKind::Half && cell.b0 == ' ', "nothing stands after the cursor");
        }
    }
}

FUZZ_CHECKER void check_screen_text(const Screen& s) {
    const std::string text = veldor::screen_text(s);
    int lines = 0;
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
        ++lines;
        FUZZ_CHECK(fuzz::columns(std::string_view(text).substr(from, nl - from)) >= 0, "a screen line is valid UTF-8");
    }
    FUZZ_CHECK(from == text.size() && lines == s.rows(), "screen_text has one line per screen line");
}

// ===== The key-label line as the rules give it =====

FUZZ_CHECKER std::vector<Cell> label_line(const veldor::SoftKeys& keys) {
    std::vector<Cell> line(kCols, Cell{});
    if (!keys.shown) return line;
    for (int k = 1; k <= 10; ++k) {
        std::size_t col = static_cast<std::size_t>(k - 1) * 8;
        for (char d : std::to_string(k)) line[col++] = Cell{static_cast<unsigned char>(d), 0, 0, CellKind::Half};
        const std::string& s = keys.strings[static_cast<std::size_t>(k - 1)];
        const std::size_t visible = k == 10 ? 5 : 6;
        std::size_t used = 0;
        for (std::size_t i = 0; used < visible && i < s.size();) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (fuzz::lead_byte(b)) {
                if (used + 1 < visible && i + 1 < s.size()) {
                    const auto t = static_cast<unsigned char>(s[i + 1]);
                    line[col + used] = Cell{b, t, 0, CellKind::WideLeft};
                    line[col + used + 1] = Cell{b, t, 0, CellKind::WideRight};
                    used += 2;
                } else {
                    line[col + used] = Cell{' ', 0, 0, CellKind::Half};  // half a character is not shown
                    used += 1;
                }
                i += 2;
            } else {
                line[col + used] = Cell{b, 0, 0, control(b) ? CellKind::Symbol : CellKind::Half};
                used += 1;
                i += 1;
            }
        }
        for (; used < visible + 1; ++used) line[col + used] = Cell{' ', 0, 0, CellKind::Half};
    }
    return line;
}

FUZZ_CHECKER void check_labels(const veldor::Console& con) {
    const Screen& s = con.screen();
    const veldor::SoftKeys& keys = con.soft_keys();
    const std::vector<Cell> want = label_line(keys);
    for (int c = 1; c <= kCols; ++c) {
        const Cell& got = s.cell(s.label_row(), c);
        const Cell& w = want[static_cast<std::size_t>(c - 1)];
        FUZZ_CHECK(got.kind == w.kind && got.b0 == w.b0 &&
                       (w.kind == CellKind::Half || w.kind == CellKind::Symbol || got.b1 == w.b1),
                   "the key-label line shows the key strings as the rules give them");
        if (!keys.shown) FUZZ_CHECK(got == Cell{}, "a hidden label line is blank");
    }
    if (!keys.shown) return;
    // The label bytes of a key with a string are in colour 7.
    for (int k = 1; k <= 10; ++k) {
        if (keys.strings[static_cast<std::size_t>(k - 1)].empty()) continue;
        const int first = (k - 1) * 8 + (k == 10 ? 3 : 2);
        for (int c = first; c < k * 8; ++c)
            FUZZ_CHECK(s.cell(s.label_row(), c).colour == 7, "key labels are in colour 7");
    }
}

// ===== The writing rules, modelled =====

struct Model {
    FUZZ_CHECKER explicit Model(const Screen& s) { sync(s); }
    // Takes the screen's text window and cursor as they are.
    FUZZ_CHECKER void sync(const Screen& s) {
        rows = s.text_rows();
        row = s.cursor_row();
        col = s.cursor_col();
        pending = s.pending_wrap();
        colour = s.colour();
        cells.resize(static_cast<std::size_t>(rows * kCols));
        for (int r = 1; r <= rows; ++r) std::memcpy(&at(r, 1), s.row(r), kCols * sizeof(Cell));
    }
    FUZZ_CHECKER Cell& at(int r, int c) { return cells[static_cast<std::size_t>((r - 1) * kCols + (c - 1))]; }

    FUZZ_CHECKER void clear() {
        for (Cell& c : cells) c = Cell{};
        row = col = 1;
        pending = false;
    }
    FUZZ_CHECKER void line_end() {
        col = 1;
        pending = false;
        if (row < rows) {
            ++row;
            return;
        }
        cells.erase(cells.begin(), cells.begin() + kCols);
        cells.resize(static_cast<std::size_t>(rows * kCols), Cell{});
    }
    FUZZ_CHECKER void half(unsigned char b) {
        if (pending) line_end();
        at(row, col) = Cell{b, 0, static_cast<std::uint8_t>(colour), CellKind::Half};
        if (col == kCols)
            pending = true;
        else
            ++col;
    }
    FUZZ_CHECKER void wide(unsigned char l, unsigned char t) {
        if (pending || col == kCols) line_end();
        at(row, col) = Cell{l, t, static_cast<std::uint8_t>(colour), CellKind::WideLeft};
        at(row, col + 1) = Cell{l, t, static_cast<std::uint8_t>(colour), CellKind::WideRight};
        col += 2;
        if (col > kCols) {
            col = kCols;
            pending = true;
        }
    }
    FUZZ_CHECKER void write(std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (fuzz::lead_byte(b)) {
                if (i + 1 == s.size()) return;
                wide(b, static_cast<unsigned char>(s[++i]));
            } else if (b == '\f') {
                clear();
            } else if (b == '\r' || b == '\n') {
                line_end();
            } else if (b == '\t') {
                // blanks up to the next column 9, 17, ... (or past column 80)
                do half(' ');
                while (!pending && (col - 1) % 8 != 0);
            } else if (!control(b)) {
                half(b);
            }
        }
    }

    FUZZ_CHECKER void compare(const Screen& s) const {
        FUZZ_CHECK(s.cursor_row() == row && s.cursor_col() == col && s.pending_wrap() == pending,
                   "the cursor moves by the writing rules");
        for (int r = 1; r <= rows; ++r)
            FUZZ_CHECK(
                std::memcmp(s.row(r), &cells[static_cast<std::size_t>((r - 1) * kCols)], kCols * sizeof(Cell)) == 0,
                "the text window is written by the writing rules");
    }

    int rows;
    std::vector<Cell> cells;
    int row, col;
    bool pending;
    int colour;
};

// ===== The printer, modelled =====

struct PrinterModel {
    std::string out;  // what has gone out: every line that has ended
    std::string line;
    int col = 0;
    FUZZ_CHECKER void line_end() {
        out += line + "\r\n";
        line.clear();
        col = 0;
    }
    FUZZ_CHECKER void write(std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b == '\r' || b == '\n') {
                line_end();
                continue;
            }
            if (control(b)) continue;
            if (fuzz::lead_byte(b)) {
                if (i + 1 == s.size()) return;
                if (col + 2 > kCols) line_end();
                line += s.substr(i, 2);
                ++i;
                col += 2;
            } else {
                line += static_cast<char>(b);
                col += 1;
            }
            if (col >= kCols) line_end();
        }
    }
};

// ===== The machine around the console =====

class FuzzBackend : public veldor::Backend {
public:
    std::deque<Key> keys;
    int rows() const override { return rows_; }
    // The whole grid is checked after every operation; at every key the
    // console waits for, the cursor.
    FUZZ_CHECKER void show(const Screen& s, veldor::Moment) override { check_cursor(s); }
    FUZZ_CHECKER Key next_key(const Screen& s) override {
        check_cursor(s);
        if (keys.empty()) return Key::of(KeyKind::End);
        Key k = keys.front();
        keys.pop_front();
        return k;
    }
    std::optional<Key> poll_key(const Screen& s) override {
        if (keys.empty()) return std::nullopt;
        return next_key(s);
    }
    void pause() override {}
    void restore() override {}
    void resume(const Screen&) override {}
    int rows_ = 25;
};

class StringSink : public veldor::PrinterSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void write(std::string_view s) override { out_ += s; }
    void close() override {}

private:
    std::string& out_;
};

class NoStarter : public veldor::ProgramStarter {
public:
    void check(std::string_view) override { throw veldor::Error{veldor::err::kFileNotFound}; }
    int replace(std::string_view, std::span<const std::string>) override { return veldor::err::kFileNotFound; }
};

// Keys typed for one read, from the input. Returns whether a Ctrl-T is
// among them (it shows or hides the labels).
bool type_keys(fuzz::Input& in, FuzzBackend& b) {
    bool ctrl_t = false;
    b.keys.clear();
    const int count = in.byte() % 24;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t kind = in.byte();
        const std::uint8_t arg = in.byte();
        switch (kind % 9) {
            case 0:
            case 1: b.keys.push_back(Key::character(std::string(1, static_cast<char>(arg)))); break;
            case 2: {
                const int row = arg % 60;
                const char lead = static_cast<char>(row < 31 ? 0x81 + row : 0xE0 + (row - 31));
                const char trail = static_cast<char>(0x40 + in.byte() % 0xBD);
                b.keys.push_back(Key::character(std::string{lead, trail}));
                break;
            }
            case 3: b.keys.push_back(Key::of(KeyKind::Enter)); break;
            case 4: b.keys.push_back(Key::of(KeyKind::Backspace)); break;
            case 5:
                b.keys.push_back(Key::of(KeyKind::CtrlT));
                ctrl_t = true;
                break;
            case 6:
            case 7: b.keys.push_back(Key::function(arg % 10 + 1)); break;
            case 8: b.keys.push_back(Key::no_char(arg)); break;
        }
    }
    return ctrl_t;
}

// The length define_key keeps: 15 bytes, or 14 when the 15th is the lead
// byte of a character.
FUZZ_CHECKER std::size_t kept_length(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size()) {
        const std::size_t step = fuzz::lead_byte(static_cast<unsigned char>(s[n])) ? 2 : 1;
        if (n + step > 15) return n;
        n += step;
    }
    return s.size();
}

const char* const kImages[] = {"##.####", "        ＝ ####.####（ｍ／sec）", "####", "######.##", "  ##.##  ##.##"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    FuzzBackend backend;
    backend.rows_ = (in.byte() & 1) ? 20 : 25;
    std::string printed;
    NoStarter starter;
    veldor::Console con(
        backend, [&printed] { return std::make_unique<StringSink>(printed); }, starter, "VELDOR");
    PrinterModel paper;
    // UTF-8 literals of the images, as the screens hand them over: made once.
    static const std::vector<std::string> images = [] {
        std::vector<std::string> out;
        for (const char* img : kImages) out.push_back(veldor::sjis::from_utf8(img));
        return out;
    }();
    fuzz::ChangedLines lines;

    // FUZZ_TRACE=1 lists the operations as they run, to read a failing input.
    static const bool trace = std::getenv("FUZZ_TRACE") != nullptr;
    check_grid(con.screen(), lines);
    // The model of the text window is carried from one operation to the
    // next while it matches the screen, and taken afresh from the screen
    // after an operation it does not model.
    Model model(con.screen());
    bool model_matches = true;
    while (!in.empty()) {
        const Screen& s = con.screen();
        if (!model_matches) model.sync(s);
        model.colour = s.colour();
        std::array<Cell, kCols> labels_before;
        std::memcpy(labels_before.data(), s.row(s.label_row()), sizeof labels_before);
        bool writes = false;    // the model applies
        bool label_op = false;  // the label line may change
        const std::uint8_t op = in.byte();
        if (trace)
            std::fprintf(stderr, "op %d (row %d col %d%s)\n", op % 12, s.cursor_row(), s.cursor_col(),
                         s.pending_wrap() ? " pending" : "");
        try {
            switch (op % 12) {
                case 0: {
                    const std::string t = in.bytes(120);
                    model.write(t);
                    con.put_text(t);
                    writes = true;
                    label_op = t.find('\f') != std::string::npos;
                    break;
                }
                case 1: {
                    const std::string t = in.bytes(120);
                    model.write(t);
                    model.line_end();
                    con.put_line(t);
                    writes = true;
                    label_op = t.find('\f') != std::string::npos;
                    break;
                }
                case 2: {
                    const int k = in.byte() % 10 + 1;
                    const std::string t = in.bytes(20);
                    con.define_key(k, t);
                    const std::string& kept = con.soft_keys().strings[static_cast<std::size_t>(k - 1)];
                    FUZZ_CHECK(kept == t.substr(0, kept_length(t)), "define_key keeps 15 bytes of whole characters");
                    label_op = true;
                    writes = true;  // the text window stays as it is
                    break;
                }
                case 3:
                    con.show_key_labels(in.byte() & 1);
                    label_op = true;
                    writes = true;
                    break;
                case 4:
                    model.clear();
                    con.clear_screen();
                    label_op = true;
                    writes = true;
                    break;
                case 5: {
                    const int c = in.byte() % 32;
                    con.set_colour(c);
                    FUZZ_CHECK(con.screen().colour() == c, "set_colour sets the colour in force");
                    writes = true;
                    break;
                }
                case 6: {
                    const std::string& img = images[in.byte() % images.size()];
                    float v = in.f32();
                    if (!std::isfinite(v)) v = 0.0f;
                    model.write(veldor::using_format(img, {veldor::Single(v)}));
                    model.line_end();
                    con.put_field_line(img, {veldor::Single(v)});
                    writes = true;
                    break;
                }
                case 7: {
                    const std::string prompt = in.bytes(24);
                    // A form feed in the prompt clears the screen and redraws the labels.
                    label_op = type_keys(in, backend) || prompt.find('\f') != std::string::npos;
                    con.read_line(prompt);
                    break;
                }
                case 8: {
                    const std::string prompt = in.bytes(24);
                    // A form feed in the prompt clears the screen and redraws the labels.
                    label_op = type_keys(in, backend) || prompt.find('\f') != std::string::npos;
                    const veldor::Single v = con.read_number(prompt);
                    FUZZ_CHECK(std::isfinite(v.value()), "read_number returns a finite number");
                    break;
                }
                case 9: {
                    label_op = type_keys(in, backend);
                    const std::string k = con.poll_key();
                    FUZZ_CHECK(k.size() <= 2, "poll_key gives at most two bytes");
                    break;
                }
                case 10:
                case 11: {
                    const std::string t = in.bytes(120);
                    paper.write(t);
                    if (op % 12 == 11) {
                        paper.line_end();
                        con.printer().put_line(t);
                    } else {
                        con.printer().put_text(t);
                    }
                    FUZZ_CHECK(printed == paper.out, "the printer sends each line whole as the printing rules give it");
                    FUZZ_CHECK(con.printer().column() == paper.col, "the printer counts its columns");
                    writes = true;
                    break;
                }
            }
        } catch (const veldor::ProgramExit&) {
            // The typed keys ran out: the console ends the program, which
            // closes the printer stream and sends its unfinished line. The
            // model stays usable; go on with the next operation.
            writes = false;
            paper.out += paper.line;
            paper.line.clear();
            paper.col = 0;
        }
        const Screen& after = con.screen();
        check_grid(after, lines);
        check_labels(con);
        if (writes) model.compare(after);
        model_matches = writes;
        if (!label_op)
            FUZZ_CHECK(std::memcmp(after.row(after.label_row()), labels_before.data(), sizeof labels_before) == 0,
                       "only the label operations change the label line");
    }
    check_screen_text(con.screen());
    return 0;
}
