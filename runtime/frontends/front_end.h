// What a front-end is: the part of the process that shows the display page to the player and
// takes the player's keys (the window, the terminal, the browser page). Start-up makes one with
// the factory (runtime/startup/front_end_factory.h), the only place the choice is made, and
// calls it in this order, each call on the thread named beside it. The program, timer and
// display threads never know which front-end runs: they read the page and take keys the same
// way for all.
#pragma once

#include "runtime/core/message_box.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/input/keyboard_state.h"

namespace gh {

class front_end {
  public:
    virtual ~front_end() = default;

    // 1. Main thread, first of all, before the runtime is prepared and before any other thread
    // starts: takes what the front-end plays on (the terminal, the display). False, with one
    // line on stderr saying why, when the game cannot be played this way here.
    virtual bool open() = 0;

    // 2. Read by start-up once open() succeeded, before the runtime is prepared: the keyboard
    // whose lock lamps and held keys the runtime asks for, and what shows message boxes (any
    // thread, waiting for the answer). nullptr: no keyboard to ask (lamps off, keys up); boxes
    // written to stderr alone.
    virtual keyboard_state* keyboard() { return nullptr; }
    virtual message_box_backend* boxes() { return nullptr; }

    // 3. Main thread, once the runtime is prepared: its presenting state made fresh, and what
    // the frame builder makes for it: pixels, or the page's cells alone (it reads the cells).
    virtual void reset_presenting() {}
    virtual frame_target frames() const = 0;

    // Called on the building thread (display or program) each time a new frame is ready in the
    // ring, so that it is shown now instead of at the front-end's next tick. Must not wait.
    // nullptr when the front-end needs no telling.
    using frame_notice = void (*)();
    virtual frame_notice frame_ready() const { return nullptr; }

    // 4. Main thread, once the program, timer and display threads run: the front-end's own loop
    // in the window thread's place (its keys in, its pictures out). The display thread ends the
    // process; only a front-end whose loop belongs to someone else (the browser's) returns.
    virtual void run() = 0;
};

} // namespace gh
