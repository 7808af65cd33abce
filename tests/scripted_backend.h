// A backend for unit tests of the console model: keys from a list, the
// printer into a string, program starts recorded.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/printer.h"
#include "console/sjis.h"

namespace veldor::testing {

class ScriptedBackend : public Backend {
public:
    explicit ScriptedBackend(int rows = 25) : rows_(rows) {}

    std::deque<Key> keys;
    int waits = 0;   // InputWait moments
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

    int rows() const override { return rows_; }
    void show(const Screen&, Moment m) override {
        if (m == Moment::InputWait) ++waits;
    }
    Key next_key(const Screen&) override {
        if (keys.empty()) return Key::of(KeyKind::End);
        Key k = keys.front();
        keys.pop_front();
        return k;
    }
    std::optional<Key> poll_key(const Screen& s) override {
        if (keys.empty()) return std::nullopt;
        return next_key(s);
    }
    void pause() override { ++pauses; }
    void restore() override {}
    void resume(const Screen&) override {}

private:
    int rows_;
};

class StringSink : public PrinterSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void write(std::string_view s) override { out_ += s; }
    void close() override {}

private:
    std::string& out_;
};

class RecordingStarter : public ProgramStarter {
public:
    int check_error = 0;  // raised by check when not 0
    std::vector<std::string> started;
    void check(std::string_view name) override {
        if (check_error != 0) throw Error{check_error};
        started.emplace_back(name);
    }
    int replace(std::string_view) override { return err::kFileNotFound; }
};

// A console on a scripted backend with the printer into `printed`.
struct Rig {
    explicit Rig(int rows = 25)
        : backend(rows),
          con(backend, [this] { return std::make_unique<StringSink>(printed); }, starter, "VELDOR") {}
    ScriptedBackend backend;
    RecordingStarter starter;
    std::string printed;
    Console con;
};

}  // namespace veldor::testing
