// The console model at work: what the programs' calls do to the screen
// grid, the key strings and their label line, the typing queue and the
// printer, and how the program ends.
//
// Input has two sources, read in this order: the typing queue (the string
// of a function key pressed at a prompt, typed as if by hand, its carriage
// return ending the line) and then the backend's keys. The backend is told
// of each moment at which the user should see the screen (a prompt, a
// pause, the end); it never sees the programs' calls themselves. Every road
// to the end of the program (the end of input, the farewell, the error
// report, a hand-over) goes through end_program or start_program, which
// close the printer and hand the console back first.
#include "console/console.h"

#include <cstdio>
#include <vector>

#include "console/line_parse.h"
#include "console/sjis.h"
#include "console/using_format.h"

namespace veldor {

namespace {

// The bytes of a key string that fit in at most `limit` bytes without
// cutting a full-width character in two. Unlike the character step, a lead
// byte claims two bytes of the limit even when its trail byte is missing:
// a lead byte as the last byte that fits is never kept.
std::string_view whole_characters(std::string_view s, std::size_t limit) {
    if (s.size() < limit) return s;  // even a lone lead byte at its end fits
    std::size_t n = 0;
    while (n < s.size()) {
        const std::size_t step = sjis::is_lead(static_cast<unsigned char>(s[n])) ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    return s.substr(0, std::min(n, s.size()));
}

// A printer sink that gives the backend its progress call after every
// printed line, as the screen's output does: a long printed table is
// watched and can be interrupted like one on the screen.
class ProgressSink : public PrinterSink {
public:
    ProgressSink(std::unique_ptr<PrinterSink> sink, Backend& backend, const Screen& screen)
        : sink_(std::move(sink)), backend_(backend), screen_(screen) {}
    void write(std::string_view sjis) override {
        sink_->write(sjis);
        backend_.progress(screen_);
    }
    void close() override { sink_->close(); }

private:
    std::unique_ptr<PrinterSink> sink_;
    Backend& backend_;
    const Screen& screen_;
};

// A typed line without the blanks around it, as it is remembered.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

constexpr const char* kPressAnyKey = "    なにか、キーを押してください。";

}  // namespace

struct Console::Keystroke {
    KeyKind kind;
    std::string bytes;
};

Console::Console(Backend& backend, Printer::Opener printer, ProgramStarter& starter, std::string program_name)
    : backend_(backend),
      screen_(backend.rows()),
      printer_([this, open = std::move(printer)]() -> std::unique_ptr<PrinterSink> {
          return std::make_unique<ProgressSink>(open(), backend_, screen_);
      }),
      starter_(starter),
      program_name_(std::move(program_name)) {}

// ===== Screen output =====

void Console::clear_screen() {
    screen_.clear_text();
    draw_key_labels();
    field_marks_.clear();
    if (fields_told_) {
        fields_told_ = false;
        backend_.fields_shown(0, {}, Computed::Not);
    }
}

void Console::put_text(std::string_view s) {
    // A form feed is clear_screen at that point of the output.
    for (;;) {
        const std::size_t ff = screen_.write_to_form_feed(s);
        if (ff >= s.size()) break;
        clear_screen();
        s.remove_prefix(ff + 1);
    }
    backend_.progress(screen_);
}

void Console::put_line(std::string_view s) {
    put_text(s);
    screen_.line_end();
}

void Console::put_field(std::string_view image, std::span<const Single> values) {
    if (!marking_fields_) {
        put_text(using_format_into(field_text_, image, values));
        return;
    }
    const int row = screen_.cursor_row(), col = screen_.cursor_col();
    put_text(using_format_into(field_text_, image, values));
    // A field that wrapped to the next line is not one place: left out.
    const int width = screen_.cursor_row() == row ? screen_.cursor_col() - col : 0;
    field_marks_.push_back({row, col, width});
}

void Console::mark_fields() {
    field_marks_.clear();
    marking_fields_ = true;
}

void Console::fields_shown(std::uint16_t screen_id, std::span<const FieldSpot> fields, Computed computed) {
    marking_fields_ = false;
    fields_told_ = !fields.empty();
    backend_.fields_shown(screen_id, fields, computed);
}

void Console::put_field_line(std::string_view image, std::span<const Single> values) {
    put_field(image, values);
    screen_.line_end();
}

void Console::put_field_line(const UsingImage& image, std::span<const Single> values) {
    put_text(using_format_into(field_text_, image, values));
    screen_.line_end();
}

// ===== Function keys and the label line =====

// Screens define the same keys again at every drawing: a key whose string
// stays the same leaves the label line as it is.
bool Console::set_key(std::size_t k, std::string_view s) {
    const std::string_view kept = whole_characters(s, SoftKeys::kLongest);
    std::string& key = keys_.strings[k];
    if (key == kept) return false;
    key.assign(kept);
    return true;
}

void Console::define_key(int number, std::string_view s) {
    if (number < 1 || number > 10) throw Error{err::kBadArgument};
    if (set_key(static_cast<std::size_t>(number - 1), s)) labels_drawn_ = false;
    if (keys_.shown) draw_key_labels();
}

void Console::define_keys(std::span<const std::string, 10> s) {
    bool changed = false;
    for (std::size_t k = 0; k < s.size(); ++k) changed |= set_key(k, s[k]);
    if (changed) labels_drawn_ = false;
    if (keys_.shown) draw_key_labels();
}

void Console::show_key_labels(bool on) {
    if (keys_.shown == on) return;
    keys_.shown = on;
    labels_drawn_ = false;
    draw_key_labels();
}

// The line is drawn again at every clear, mostly for keys unchanged since
// the last drawing and in the same colour: then it already shows what a
// drawing would paint, and only its first cell is painted again, so that
// the screen counts the drawing as a change as before.
void Console::draw_key_labels() {
    const int colour = screen_.colour();
    if (labels_drawn_ && colour == drawn_colour_) {
        const int row = screen_.label_row();
        screen_.paint(row, 1, screen_.cell(row, 1));
        return;
    }
    key_labels::draw(screen_, keys_);
    labels_drawn_ = true;
    drawn_colour_ = colour;
}

void Console::enqueue(int number) {
    const std::string& s = keys_.strings[static_cast<std::size_t>(number - 1)];
    typing_.insert(typing_.end(), s.begin(), s.end());
}

// ===== Line input =====

// The next keystroke: the typing queue first, then the keyboard.
Console::Keystroke Console::next_keystroke() {
    for (;;) {
        if (!typing_.empty()) {
            const unsigned char b = typing_.front();
            typing_.pop_front();
            if (b == '\r' || b == '\n') return {KeyKind::Enter, {}};
            std::string bytes(1, static_cast<char>(b));
            if (sjis::is_lead(b) && !typing_.empty()) {
                bytes += static_cast<char>(typing_.front());
                typing_.pop_front();
            }
            return {KeyKind::Char, bytes};
        }
        Key key = backend_.next_key(screen_);
        switch (key.kind) {
            case KeyKind::Function: enqueue(key.number); continue;
            case KeyKind::NoChar: continue;
            default: return {key.kind, std::move(key.bytes)};
        }
    }
}

// One typed line, echoed at the cursor. The line is kept to what fits on
// the rest of the screen line, so that backspace never has to cross a wrap.
// With values to recall, Up puts the next older one in place of the line
// and Down the next newer, down to the line as it was typed; without any,
// they do nothing.
std::string Console::take_line(const std::vector<std::string>* recall) {
    struct Mark {
        int row;
        int col;
        std::size_t bytes;
    };
    std::string line;
    std::vector<Mark> marks;
    auto type = [&](const std::string& bytes) {
        const bool wide = bytes.size() == 2;
        const bool fits = !screen_.pending_wrap() && screen_.cursor_col() + (wide ? 1 : 0) <= Screen::kColumns;
        const auto b = static_cast<unsigned char>(bytes[0]);
        if (!fits || (b < 0x20 && b != '\t')) return;
        marks.push_back({screen_.cursor_row(), screen_.cursor_col(), bytes.size()});
        screen_.write(bytes);
        line += bytes;
    };
    auto erase_last = [&] {
        if (marks.empty()) return;
        const Mark m = marks.back();
        marks.pop_back();
        const int last = screen_.pending_wrap() ? Screen::kColumns : screen_.cursor_col() - 1;
        const auto colour = static_cast<std::uint8_t>(screen_.colour());
        for (int col = m.col; col <= last; ++col) screen_.paint(m.row, col, Cell{' ', 0, colour, CellKind::Half});
        screen_.set_cursor(m.row, m.col);
        line.resize(line.size() - m.bytes);
    };
    // Which recalled value the line shows: -1 the line being typed, kept
    // in `typed` while a recalled one stands in its place.
    int recalled_at = -1;
    std::string typed;
    auto bring_back = [&](int at) {
        if (recalled_at < 0) typed = line;
        recalled_at = at;
        while (!marks.empty()) erase_last();
        const std::string& text = at < 0 ? typed : (*recall)[static_cast<std::size_t>(at)];
        for (std::size_t i = 0; i < text.size(); i += sjis::char_size(text, i))
            type(text.substr(i, sjis::char_size(text, i)));
    };
    backend_.show(screen_, Moment::InputWait);
    for (;;) {
        Keystroke u = next_keystroke();
        switch (u.kind) {
            case KeyKind::Char: type(u.bytes); break;
            case KeyKind::Backspace: erase_last(); break;
            case KeyKind::Enter: screen_.line_end(); return line;
            case KeyKind::CtrlT: show_key_labels(!keys_.shown); break;
            case KeyKind::CtrlE: show_view(); break;
            case KeyKind::Up:
                if (recall != nullptr && recalled_at + 1 < static_cast<int>(recall->size()))
                    bring_back(recalled_at + 1);
                break;
            case KeyKind::Down:
                if (recalled_at >= 0) bring_back(recalled_at - 1);
                break;
            case KeyKind::End: end_program(end_status_);
            default: break;
        }
    }
}

// The view over the screen: the screen and the label line's state are
// taken before it is drawn and put back when a key closes it.
void Console::show_view() {
    if (!view_) return;
    const Screen saved = screen_;
    const bool labels_drawn = labels_drawn_;
    const int drawn_colour = drawn_colour_;
    const SoftKeys keys = keys_;
    view_(*this);
    backend_.show(screen_, Moment::InputWait);
    const Key closing = backend_.next_key(screen_);
    screen_.restore(saved);
    keys_ = keys;
    labels_drawn_ = labels_drawn;
    drawn_colour_ = drawn_colour;
    if (closing.kind == KeyKind::End) end_program(end_status_);
    backend_.show(screen_, Moment::InputWait);
}

std::string Console::read_line(std::string_view prompt) {
    for (;;) {
        put_text(prompt);
        put_text("? ");
        if (auto text = parse_text_line(take_line())) return *text;
        screen_.line_end();
        put_text(sjis::lit("再入力してください"));
        screen_.line_end();
    }
}

Single Console::read_number(std::string_view prompt) { return read_number(prompt, {}); }

Single Console::read_number(std::string_view prompt, std::string_view condition) {
    // What was kept is read once per prompt, so that a value another
    // program kept meanwhile is there too.
    std::vector<std::string> recall;
    if (!condition.empty()) recall = recalled(history_->load(), condition);
    for (;;) {
        put_text(prompt);
        put_text("? ");
        const std::string typed = take_line(condition.empty() ? nullptr : &recall);
        const NumberResult r = parse_number_line(typed);
        if (r.status == NumberStatus::Ok) {
            if (!condition.empty()) {
                const std::string_view kept = trimmed(typed);
                if (!kept.empty()) history_->add({std::string(condition), std::string(kept)});
            }
            return Single(r.value);
        }
        if (r.status == NumberStatus::Overflow) {
            screen_.line_end();
            put_text(sjis::from_utf8(error_message(err::kOverflow)));
        }
        screen_.line_end();
        put_text(sjis::lit("再入力してください"));
        screen_.line_end();
    }
}

std::string Console::poll_key() {
    if (!typing_.empty()) {
        const unsigned char b = typing_.front();
        typing_.pop_front();
        return std::string(1, static_cast<char>(b));
    }
    backend_.show(screen_, Moment::InputWait);
    std::optional<Key> key = backend_.poll_key(screen_);
    if (!key) return {};
    switch (key->kind) {
        case KeyKind::Char: return key->bytes;
        case KeyKind::Function:
            if (keys_.strings[static_cast<std::size_t>(key->number - 1)].empty()) {
                // A key that types nothing: 0, then the key's own code.
                return std::string{'\0', static_cast<char>(0x60 + key->number)};
            }
            enqueue(key->number);
            return poll_key();
        case KeyKind::Enter: return "\r";
        case KeyKind::Backspace: return "\b";
        case KeyKind::CtrlT: return "\x14";
        case KeyKind::CtrlE: return "\x05";
        case KeyKind::Up: return std::string{'\0', 'A'};
        case KeyKind::Down: return std::string{'\0', 'B'};
        case KeyKind::NoChar: return std::string{'\0', static_cast<char>(key->code)};
        case KeyKind::End: end_program(end_status_);
    }
    return {};
}

void Console::wait_for_key() {
    while (poll_key().empty()) {
    }
}

// ===== Program =====

void Console::reset_variables() {
    trap_armed_ = false;
    handler_running_ = false;
    place_ = {};
}

bool Console::take_trap() {
    if (!trap_armed_ || handler_running_) return false;
    handler_running_ = true;
    return true;
}

void Console::pause() {
    ++pauses_;
    backend_.show(screen_, Moment::Pause);
    backend_.pause();
}

std::string Console::location_line() const {
    std::string name = program_name_;
    if (name.size() < 8) name.resize(8, ' ');
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", place_.segment, place_.offset);
    return "[No line number]  module=" + name + " at address " + address;
}

void Console::end_program(int status) {
    try {
        printer_.close();
    } catch (const Error&) {
        // The program is ending; what was printed before stays printed.
    }
    backend_.show(screen_, Moment::Final);
    backend_.restore();
    throw ProgramExit{status};
}

int Console::run_program(const std::function<void(Console&)>& body) {
    try {
        try {
            body(*this);
        } catch (const Error& e) {
            report_error(e);
        }
    } catch (const ProgramExit& e) {
        return e.status;
    }
    return 0;
}

void Console::write_report(const Error& e) {
    report_cause_ = e.cause;
    screen_.line_end();
    put_text(sjis::from_utf8(error_message(e.code)));
    screen_.line_end();
    put_text(location_line());
    screen_.line_end();
}

void Console::report_error(const Error& e) {
    write_report(e);
    end_program(1);
}

void Console::report_error_and_wait(const Error& e) {
    write_report(e);
    // One line: a Shift-JIS character is as many columns as bytes.
    if (!e.cause.empty()) put_line(whole_characters(sjis::from_utf8(e.cause), Screen::kColumns));
    // No line end after it: on the last row that would scroll the report
    // up by a line.
    set_colour(6);
    put_text(sjis::lit(kPressAnyKey));
    end_status_ = 1;
    wait_for_key();
    end_status_ = 0;
    set_colour(3);
}

void Console::start_program(std::string_view name, std::span<const std::string> args) {
    starter_.check(name);
    printer_.close();
    backend_.show(screen_, Moment::Final);
    backend_.restore();
    const int code = starter_.replace(name, args);
    backend_.resume(screen_);
    throw Error{code};
}

}  // namespace veldor
