// A backend for unit tests of the console model: keys from a list, the
// printer into a string, program starts recorded. Given a script (the bytes
// a script would pipe to a program), it also stands in for the headless
// mode inside the test process: the same keys, the same dumps.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "console/printer.h"
#include "console/screen_text.h"
#include "console/sjis.h"

namespace veldor::testing {

// Bytes from a string, as a script would send them: all there at once, on a
// clock that never moves.
struct StringBytes : ByteSource {
    explicit StringBytes(std::string_view bytes) : s(bytes) {}
    std::string_view s;
    std::size_t at = 0;
    std::int64_t now_ms() override { return 0; }
    int next(std::int64_t) override { return at < s.size() ? static_cast<unsigned char>(s[at++]) : kEnd; }
};

class ScriptedBackend : public Backend {
public:
    explicit ScriptedBackend(int rows = 25) : rows_(rows) {}

    std::deque<Key> keys;
    int waits = 0;  // InputWait moments
    int pauses = 0;

    void type(std::string_view sjis_text) {
        for (std::size_t i = 0; i < sjis_text.size(); ++i) {
            const auto b = static_cast<unsigned char>(sjis_text[i]);
            if (b == '\n') {
                keys.push_back(Key::of(KeyKind::Enter));
            } else if (sjis::char_size(sjis_text, i) == 2) {
                keys.push_back(Key::character(std::string(sjis_text.substr(i, 2))));
                ++i;
            } else {
                keys.push_back(Key::character(std::string(1, static_cast<char>(b))));
            }
        }
    }

    // Script mode: `bytes` decoded into keys as the headless mode decodes
    // them; their end ends the program at a poll as well as at a prompt,
    // and the screen is dumped whenever the headless mode would dump it.
    void script(std::string_view bytes) {
        StringBytes source(bytes);
        KeyDecoder decoder;
        for (Key k = decoder.decode(source); k.kind != KeyKind::End; k = decoder.decode(source)) keys.push_back(k);
        scripted_ = true;
    }
    std::vector<std::string> dumps;  // script mode: each dump's lines, each followed by '\n'

    int rows() const override { return rows_; }
    void show(const Screen& screen, Moment m) override {
        if (m == Moment::InputWait) ++waits;
        if (scripted_ && (m == Moment::Final || dumps.empty() || screen.version() != dumped_version_)) {
            dumps.push_back(screen_text(screen));
            dumped_version_ = screen.version();
        }
    }
    Key next_key(const Screen&) override {
        if (keys.empty()) return Key::of(KeyKind::End);
        Key k = keys.front();
        keys.pop_front();
        return k;
    }
    std::optional<Key> poll_key(const Screen& s) override {
        if (keys.empty() && !scripted_) return std::nullopt;
        return next_key(s);
    }
    void pause() override { ++pauses; }
    void restore() override {}
    void resume(const Screen&) override {}

private:
    int rows_;
    bool scripted_ = false;
    std::uint64_t dumped_version_ = 0;
};

// The printer into a string: Shift-JIS as sent, or UTF-8 as the default
// printer file holds it.
class StringSink : public PrinterSink {
public:
    explicit StringSink(std::string& out, bool utf8 = false) : out_(out), utf8_(utf8) {}
    void write(std::string_view s) override { out_ += utf8_ ? sjis::to_utf8(s) : std::string(s); }
    void close() override {}

private:
    std::string& out_;
    bool utf8_;
};

class RecordingStarter : public ProgramStarter {
public:
    int check_error = 0;  // raised by check when not 0
    std::vector<std::string> started;
    void check(std::string_view name) override {
        if (check_error != 0) throw Error{check_error};
        started.emplace_back(name);
    }
    std::vector<std::string> args;  // given to the last replace
    int replace(std::string_view, std::span<const std::string> a) override {
        args.assign(a.begin(), a.end());
        return err::kFileNotFound;
    }
};

// A console on a scripted backend with the printer into `printed`.
struct Rig {
    explicit Rig(int rows = 25)
        : backend(rows),
          con(
              backend, [this] { return std::make_unique<StringSink>(printed); }, starter, "VELDOR") {}
    ScriptedBackend backend;
    RecordingStarter starter;
    std::string printed;
    Console con;
};

}  // namespace veldor::testing
