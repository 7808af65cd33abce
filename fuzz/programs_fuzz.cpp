// Both programs, whole, over arbitrary keystroke streams.
//
// VELDOR or MIRTAS runs in process on a scripted backend: the input's
// bytes are what a terminal or a script sends (UTF-8 text, escape
// sequences, through the key decoder), and the bytes F5..FE press the
// function keys 1 to 10 directly. The hand-over starts the other program's
// body in process on the same input, with fresh state. The first bytes of
// the input choose the faults: which printer write, open or close fails and
// with which printer error, and which program start fails and how.
//
// At MIRTAS's prompt for the count of gradients the harness types a count
// of its own choosing (at most 30, or one the count guard refuses), so that
// a table never runs to millions of rows.
//
// Checked:
// - the run ends: every program ends or hands over, and none asks for keys
//   long after the input has ended;
// - every screen the backend is shown has its 25 lines, each valid UTF-8
//   without control characters and at most 80 columns wide;
// - every end with status 1 comes right after an error report: the error's
//   message, then the location line naming the program;
// - the printed stream of every printer opening is well formed: Shift-JIS
//   pairs whole, no control byte but the CR LF that ends every line, at
//   most 80 columns a line, and it ends with a whole line.
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/error.h"
#include "console/key_decoder.h"
#include "console/screen_text.h"
#include "console/sjis.h"
#include "fuzz_check.h"
#include "mirtas/mirtas.h"
#include "scripted_backend.h"
#include "veldor/main_menu.h"

using veldor::Console;
using veldor::Key;
using veldor::KeyKind;
using veldor::Screen;

namespace {

constexpr int kPrinterErrors[] = {
    veldor::err::kDeviceTimeout, veldor::err::kDeviceFault,       veldor::err::kOutOfPaper,
    veldor::err::kIoError,       veldor::err::kDeviceUnavailable,
};
constexpr int kStartErrors[] = {
    veldor::err::kFileNotFound,
    veldor::err::kBadFileName,
    veldor::err::kTooManyFiles,
    veldor::err::kPathAccess,
};
constexpr int kAllErrors[] = {5, 6, 11, 24, 25, 27, 53, 57, 64, 67, 68, 75};

// Which operation of a kind fails (0: none), and with which error.
struct Fault {
    int at = 0;
    int code = 0;
};

struct Plan {
    Fault printer_open, printer_write, printer_close;
    Fault check, replace;
};

// ===== The printer: a memory sink with injected faults =====

FUZZ_CHECKER void check_printed(const std::string& s) {
    int col = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == '\r') {
            FUZZ_CHECK(i + 1 < s.size() && s[i + 1] == '\n', "a printed CR is followed by LF");
            ++i;
            col = 0;
            continue;
        }
        FUZZ_CHECK(b >= 0x20 && b != 0x7F, "no control byte is printed but the line end");
        if (fuzz::lead_byte(b)) {
            FUZZ_CHECK(i + 1 < s.size(), "a printed full-width character is whole");
            const auto t = static_cast<unsigned char>(s[i + 1]);
            FUZZ_CHECK(t >= 0x40 && t != 0x7F && t <= 0xFC, "a printed full-width character has its second byte");
            ++i;
            col += 2;
        } else {
            col += 1;
        }
        FUZZ_CHECK(col <= 80, "a printed line is at most 80 columns");
    }
    FUZZ_CHECK(s.empty() || (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0),
               "the printed stream ends with a whole line");
}

struct Paper {
    Plan plan;
    int opens = 0, writes = 0, closes = 0;
    std::size_t bytes = 0;
};

class FaultySink : public veldor::PrinterSink {
public:
    explicit FaultySink(Paper& paper) : paper_(paper) {}
    // A sink the program dropped without closing (a fault on the way) is
    // judged all the same.
    ~FaultySink() override {
        if (!closed_) check_printed(out_);
    }

    void write(std::string_view s) override {
        if (++paper_.writes == paper_.plan.printer_write.at) throw veldor::Error{paper_.plan.printer_write.code};
        out_ += s;
        paper_.bytes += s.size();
    }
    void close() override {
        closed_ = true;
        check_printed(out_);
        if (++paper_.closes == paper_.plan.printer_close.at) throw veldor::Error{paper_.plan.printer_close.code};
    }

private:
    Paper& paper_;
    std::string out_;
    bool closed_ = false;
};

// ===== The hand-over, in process =====

struct SwitchTo {
    std::string name;
};

class InProcessStarter : public veldor::ProgramStarter {
public:
    explicit InProcessStarter(const Plan& plan) : plan_(plan) {}

    void check(std::string_view name) override {
        FUZZ_CHECK(name == "VELDOR" || name == "MIRTAS", "only the two programs are started");
        if (++checks_ == plan_.check.at) throw veldor::Error{plan_.check.code};
    }
    int replace(std::string_view name, std::span<const std::string>) override {
        if (++replaces_ == plan_.replace.at) return plan_.replace.code;
        throw SwitchTo{std::string(name)};
    }

private:
    const Plan& plan_;
    int checks_ = 0;
    int replaces_ = 0;
};

// ===== Screens and keys =====

FUZZ_CHECKER void check_line(const std::string& line) {
    const int w = fuzz::columns(line);
    FUZZ_CHECK(w >= 0, "a screen line is valid UTF-8 without control characters");
    FUZZ_CHECK(w <= 80, "a screen line is at most 80 columns");
}

// The whole dump, as the headless mode writes it at a program's end. Its
// text is a function of the cells alone, and the programs end on the same
// screens over and over: a screen whose cells have passed once is not
// converted and checked again.
FUZZ_CHECKER void check_dump(const Screen& s) {
    static fuzz::PassedCells passed(25, 4096);
    FUZZ_CHECK(s.rows() == 25, "the dump has 25 lines");
    std::array<const veldor::Cell*, 25> rows;
    for (int r = 1; r <= 25; ++r) rows[static_cast<std::size_t>(r - 1)] = s.row(r);
    passed.check_once(rows, [&s] {
        const std::string text = veldor::screen_text(s);
        int lines = 0;
        std::size_t from = 0;
        for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
            ++lines;
            check_line(text.substr(from, nl - from));
        }
        FUZZ_CHECK(from == text.size(), "the dump ends with a whole line");
        FUZZ_CHECK(lines == 25, "the dump has 25 lines");
    });
}

// MIRTAS's prompt for the number of rows of its tables.
const char* const kCountPrompt = "勾配の個数（ｋ）を入力し";

class FuzzBackend : public veldor::testing::ScriptedBackend, private veldor::ByteSource {
public:
    explicit FuzzBackend(fuzz::Input& in) : in_(in) {}

    int ends = 0;  // End keys given after the input ran out

    bool trace = false;

    // A program starts on a new screen, whose versions count from the start
    // again: nothing seen on the last one holds for it. Only MIRTAS asks
    // for the count.
    void new_screen(bool mirtas) {
        checked_ = ~std::uint64_t{0};
        prompt_version_ = ~std::uint64_t{0};
        counts_asked_ = mirtas;
    }

    FUZZ_CHECKER void show(const Screen& s, veldor::Moment m) override {
        // as the headless backend dumps: when the screen changed; the lines
        // that changed, and the whole dump at the end
        if (m == veldor::Moment::Final) {
            check_dump(s);
        } else if (s.version() != checked_) {
            FUZZ_CHECK(s.rows() == 25, "the dump has 25 lines");
            lines_.each_row(s, [&s](int r) { check_row(s, r); });
        }
        checked_ = s.version();
        if (trace) std::fprintf(stderr, "\f\n%s", veldor::screen_text(s).c_str());
        ScriptedBackend::show(s, m);
    }
    FUZZ_CHECKER Key next_key(const Screen& s) override {
        if (keys.empty()) refill(s);
        if (keys.empty()) {
            FUZZ_CHECK(++ends < 50, "the program ends once the input has ended");
            return Key::of(KeyKind::End);
        }
        return ScriptedBackend::next_key(s);
    }
    // A script has no idle moments: the next key is whatever comes next.
    std::optional<Key> poll_key(const Screen& s) override { return next_key(s); }

private:
    // A script has no time between its bytes, as in the headless mode.
    std::int64_t now_ms() override { return 0; }
    int next(std::int64_t) override { return in_.empty() ? kEnd : in_.byte(); }

    // A line's text is a function of its cells alone, and the programs draw
    // the same lines over and over, run after run: a line whose cells have
    // passed once is not converted and checked again.
    FUZZ_CHECKER static void check_row(const Screen& s, int r) {
        static fuzz::PassedCells passed(1, 1 << 16);
        const veldor::Cell* const line[] = {s.row(r)};
        passed.check_once(line, [&s, r] { check_line(veldor::line_text(s, r)); });
    }

    // Read from the cells: the cursor's line is looked at before every key,
    // again only once the screen has changed.
    FUZZ_CHECKER bool at_count_prompt(const Screen& s) {
        if (!counts_asked_) return false;
        if (s.version() != prompt_version_) {
            prompt_version_ = s.version();
            at_prompt_ = read_count_prompt(s);
        }
        return at_prompt_;
    }
    FUZZ_CHECKER bool read_count_prompt(const Screen& s) const {
        static const std::string prompt = veldor::sjis::from_utf8(kCountPrompt);
        char line[2 * Screen::kColumns];
        std::size_t n = 0;
        const veldor::Cell* const cells = s.row(s.cursor_row());
        for (int c = 0; c < Screen::kColumns; ++c) {
            if (cells[c].kind == veldor::CellKind::WideLeft) {
                line[n++] = static_cast<char>(cells[c].b0);
                line[n++] = static_cast<char>(cells[c].b1);
            } else if (cells[c].kind == veldor::CellKind::Half) {
                line[n++] = static_cast<char>(cells[c].b0);
            }
        }
        return std::string_view(line, n).find(prompt) != std::string_view::npos;
    }

    FUZZ_CHECKER void refill(const Screen& s) {
        if (in_.empty()) return;
        if (at_count_prompt(s)) {
            type_count();
            return;
        }
        if (const std::uint8_t b = peek(); b >= 0xF5 && b <= 0xFE) {
            in_.byte();
            keys.push_back(Key::function(b - 0xF4));
            return;
        }
        const Key k = decoder_.decode(*this);
        if (k.kind != KeyKind::End) keys.push_back(k);
    }

    // A count the tables can run quickly, or one the guard refuses, or a
    // line the number reader rejects.
    FUZZ_CHECKER void type_count() {
        const std::uint8_t b = in_.byte();
        std::string line;
        switch (b % 8) {
            case 5: line = "2.5"; break;
            case 6: line = "16777216"; break;
            case 7: line = b & 8 ? "1e30" : "-3,"; break;
            default: line = std::to_string(b / 8 % 31); break;
        }
        type(line + "\n");
    }

    std::uint8_t peek() {
        fuzz::Input copy = in_;
        return copy.byte();
    }

    fuzz::Input& in_;
    veldor::KeyDecoder decoder_;
    std::uint64_t checked_ = ~std::uint64_t{0};
    std::uint64_t prompt_version_ = ~std::uint64_t{0};
    bool at_prompt_ = false;
    bool counts_asked_ = false;
    fuzz::ChangedLines lines_;
};

// ===== The run =====

FUZZ_CHECKER void check_error_report(const Screen& s, const std::string& program) {
    const int r = s.cursor_row();
    // A report that the screen would come back from waits for its key on
    // the line under it; the input ended there.
    const bool waiting = veldor::line_text(s, r) == "    なにか、キーを押してください。";
    FUZZ_CHECK(r >= 3 && (waiting || s.cursor_col() == 1), "the error report ends with a line end");
    std::string name = program;
    name.resize(8, ' ');
    const std::string prefix = "[No line number]  module=" + name + " at address ";
    auto is_location = [&](const std::string& line) {
        return line.size() == prefix.size() + 9 && line.compare(0, prefix.size(), prefix) == 0 &&
               line[prefix.size() + 4] == ':';
    };
    // A formula's failing step or a printer fault's cause may stand on a
    // line of its own under the location line.
    int at = r - 1;
    if (!is_location(veldor::line_text(s, at)) && r >= 4) at = r - 2;
    FUZZ_CHECK(is_location(veldor::line_text(s, at)), "the location line names the program and the place");
    const std::string message = veldor::line_text(s, at - 1);
    bool known = false;
    for (int code : kAllErrors) known = known || message == veldor::error_message(code);
    FUZZ_CHECK(known, "the error's message stands above the location line");
}

Fault fault(fuzz::Input& in, std::span<const int> codes, int spread) {
    const std::uint8_t b = in.byte();
    return {b % spread, codes[b / 16 % codes.size()]};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // FUZZ_TRACE=1: what a run did, for reading a seed or a finding.
    static const bool trace = std::getenv("FUZZ_TRACE") != nullptr;
    fuzz::Input in(data, size);
    std::string program = in.byte() & 1 ? "MIRTAS" : "VELDOR";
    Paper paper;
    paper.plan.printer_open = fault(in, kPrinterErrors, 4);
    paper.plan.printer_write = fault(in, kPrinterErrors, 16);
    paper.plan.printer_close = fault(in, kPrinterErrors, 4);
    paper.plan.check = fault(in, kStartErrors, 4);
    paper.plan.replace = fault(in, kStartErrors, 4);

    FuzzBackend backend(in);
    backend.trace = trace;
    InProcessStarter starter(paper.plan);
    auto opener = [&paper]() -> std::unique_ptr<veldor::PrinterSink> {
        if (++paper.opens == paper.plan.printer_open.at) throw veldor::Error{paper.plan.printer_open.code};
        return std::make_unique<FaultySink>(paper);
    };

    for (int starts = 1;; ++starts) {
        if (trace) std::fprintf(stderr, "start %s\n", program.c_str());
        FUZZ_CHECK(starts < 10000, "the hand-overs end");
        backend.new_screen(program == "MIRTAS");
        Console con(backend, opener, starter, program);
        std::optional<int> status;
        try {
            try {
                if (program == "VELDOR")
                    veldor::veldor_program(con);
                else
                    veldor::mirtas_program(con);
            } catch (const veldor::Error& e) {
                // as the entry points do with an error that got that far
                con.report_error(e);
            }
        } catch (const veldor::ProgramExit& e) {
            status = e.status;
        } catch (const SwitchTo& s) {
            program = s.name;
            continue;
        }
        if (trace)
            std::fprintf(stderr, "status %d, %zu bytes printed, %d writes, screen:\n%s", *status, paper.bytes,
                         paper.writes, veldor::screen_text(con.screen()).c_str());
        FUZZ_CHECK(*status == 0 || *status == 1, "a program ends with status 0 or 1");
        if (*status == 1) check_error_report(con.screen(), program);
        break;
    }
    return 0;
}
