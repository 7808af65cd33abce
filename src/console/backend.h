// What the console model needs from the machine: keys in, the screen out,
// a pause, and the hand-back of the console at the end.
//
// A backend knows nothing of the screens of the programs; it shows the
// model's grid and turns what the user does into keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "console/key.h"
#include "console/screen.h"
#include "console/single.h"
#include "console/written_table.h"

namespace veldor {

// A quantity's value on the screen: the columns its field takes on a row
// (1-based, as the screen's), the quantity's index in its screen's values
// and the value itself, every digit of it.
struct FieldSpot {
    int row = 0;
    int col = 0;
    int width = 0;
    int quantity = -1;
    Single value;
};

// What the form's last compute did, told with its fields after it.
enum class Computed : std::uint8_t { Not, Ok, Guard, Error };

enum class Moment {
    InputWait,  // the program starts to wait for input (a prompt, an empty poll)
    Pause,      // a guard pause starts
    Final,      // the program ends or hands over
};

class Backend {
public:
    virtual ~Backend() = default;

    // Lines of the console, 25 or 20, fixed for the run.
    virtual int rows() const = 0;

    // The model reached a moment at which the user should see the screen.
    virtual void show(const Screen& screen, Moment moment) = 0;

    // The program is writing without waiting (a long table): called after
    // every piece of output, on the screen or the printer, so it must cost
    // next to nothing when there is nothing to do. A backend that shows the
    // screen as it goes draws a frame here now and then, and looks at what
    // the user sent meanwhile (a signal); it may throw ProgramExit.
    virtual void progress(const Screen& /*screen*/) {}

    // The next key, waiting for it. The screen is passed so that a backend
    // can keep its display current (echo of typed characters).
    virtual Key next_key(const Screen& screen) = 0;

    // A key if one is waiting, without waiting for the user (a backend may
    // block briefly to spare the processor, or until a key in scripted use).
    virtual std::optional<Key> poll_key(const Screen& screen) = 0;

    // The guard pause: long enough to read the message.
    virtual void pause() = 0;

    // The console goes back to the state it was in before the program.
    virtual void restore() = 0;

    // Taken over again after a failed hand-over.
    virtual void resume(const Screen& screen) = 0;

    // A gradient table was written whole, on the screen or the printer.
    virtual void table_written(const WrittenTable& /*table*/) {}

    // The fields of the form on the screen and the values behind them (for
    // a backend that shows a value's every digit on request, or keeps a
    // history of computes); an empty list when the screen is cleared.
    // screen_id names the form; computed tells whether the form is drawn
    // just after a compute, and how that ended.
    virtual void fields_shown(std::uint16_t /*screen_id*/, std::span<const FieldSpot> /*fields*/,
                              Computed /*computed*/) {}
};

}  // namespace veldor
