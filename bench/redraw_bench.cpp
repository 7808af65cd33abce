// Terminal bytes of a redraw: what the terminal backend sends when one
// condition of the Hazen-Williams flow screen changes, against a forced
// full repaint of the same screen.
//
// The flow screen runs on a backend that draws like the terminal backend:
// at every show and before every key it renders the model against what it
// drew last (render_diff with the xterm-256color description). Each pass
// of the screen's loop clears and draws the whole model afresh; only the
// diff decides what reaches the terminal.
//
// Figures (counters):
//   full_repaint   a repaint: sgr0, clear, every cell that is not blank
//   prompt_diff    from the prompt before the change straight to the
//                  prompt after it, as one frame
//   typed_frames   every frame actually sent while the change is typed:
//                  the key's own prompt, the echo of each typed character
//                  and the redraw after Enter
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calculators/calculators.h"
#include "posix/terminal_backend.h"
#include "screen_kit/calc_screen.h"
#include "scripted_backend.h"

namespace veldor::bench {
namespace {

constexpr TermSize kTerminal{25, 80};

// Keys from a list, drawn like the terminal backend draws them.
class DrawingBackend : public testing::ScriptedBackend {
public:
    explicit DrawingBackend(const TermCaps& caps) : caps_(caps) { front_.invalidate(25); }

    // The model as it stood before each key was taken.
    std::vector<Screen> before_key;
    // Bytes sent before each key was taken (index: keys taken so far).
    std::vector<std::size_t> bytes_before_key;

    void show(const Screen& s, Moment m) override {
        send_frame(s);
        ScriptedBackend::show(s, m);
    }
    Key next_key(const Screen& s) override {
        send_frame(s);
        before_key.push_back(s);
        bytes_before_key.push_back(sent_);
        return ScriptedBackend::next_key(s);
    }
    std::optional<Key> poll_key(const Screen& s) override {
        if (keys.empty()) return std::nullopt;
        return next_key(s);
    }

private:
    void send_frame(const Screen& s) { sent_ += render_diff(s, front_, caps_, kTerminal).size(); }

    const TermCaps& caps_;
    Front front_;
    std::size_t sent_ = 0;
};

struct Scenario {
    const char* setup;   // keys typed first (ASCII)
    const char* change;  // the change whose redraw is measured
};

struct Figures {
    std::size_t full_repaint = 0;
    std::size_t prompt_diff = 0;
    std::size_t typed_frames = 0;
};

Figures measure(const TermCaps& caps, const Scenario& sc) {
    DrawingBackend backend(caps);
    const std::string setup = sc.setup;
    const std::string change = sc.change;
    backend.type(setup + change);
    testing::RecordingStarter starter;
    std::string printed;
    Console con(
        backend, [&] { return std::make_unique<testing::StringSink>(printed); }, starter, "VELDOR");
    Values v{};
    try {
        (void)enter_screen(con, calculators::hw_flow(), v);
    } catch (const ProgramExit&) {
        // the end of the keys
    }

    const std::size_t before = setup.size();  // one key per ASCII byte
    const std::size_t after = setup.size() + change.size();
    if (backend.before_key.size() <= after) return {};

    Figures f;
    Front front;
    front.invalidate(25);
    f.full_repaint = render_repaint(backend.before_key[after], front, caps, kTerminal).size();
    front.invalidate(25);
    (void)render_diff(backend.before_key[before], front, caps, kTerminal);
    f.prompt_diff = render_diff(backend.before_key[after], front, caps, kTerminal).size();
    f.typed_frames = backend.bytes_before_key[after] - backend.bytes_before_key[before];
    return f;
}

void Redraw(benchmark::State& state, Scenario sc) {
    const TermCaps caps = load_term_caps("xterm-256color", -1);
    Figures f;
    for (auto _ : state) {
        f = measure(caps, sc);
        benchmark::DoNotOptimize(f);
    }
    if (f.full_repaint == 0) {
        state.SkipWithError("the scenario did not reach its last prompt");
        return;
    }
    state.counters["full_repaint"] = static_cast<double>(f.full_repaint);
    state.counters["prompt_diff"] = static_cast<double>(f.prompt_diff);
    state.counters["typed_frames"] = static_cast<double>(f.typed_frames);
    state.counters["diff_share"] = static_cast<double>(f.prompt_diff) / static_cast<double>(f.full_repaint);
}

// D is already 0.3; the gradient I is entered (key 3, then 0.005 and Enter).
BENCHMARK_CAPTURE(Redraw, hw_flow_enter_I, Scenario{"1\n0.3\n", "3\n0.005\n"})->Unit(benchmark::kMicrosecond);
// All three conditions set; compute (key 7) fills in the formula line and Q.
BENCHMARK_CAPTURE(Redraw, hw_flow_compute, Scenario{"1\n0.3\n3\n0.005\n4\n120\n", "7\n"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace veldor::bench
