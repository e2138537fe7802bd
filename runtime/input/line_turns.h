// When a front-end that takes whole lines (the plain lines; the browser's reading view) gives
// the program what: the rules that turn the program's waits into shown screens and typed lines.
// The program waits for the player in three ways: at a prompt that takes typing (between its
// passes, once its first pass has set the typing point), for any key (a key press, or a key
// going down), or for a time; each wait has a number of its own. A line answers one wait for a
// key, or is typed at a prompt as its characters and Enter. Pure: the front-end looks, asks
// what to do, does it, and says it did.
#pragma once
#include <cstdint>

#include "runtime/input/key_waits.h"

namespace gh {

// What the front-end sees of the program at one look, read in this order: the key-press
// buffer, the key-hit ring, the typing point, the wait.
struct program_look {
    bool press_waiting = false; // a key press waits in the buffer, unread
    int32_t hits_waiting = 0;   // codes in the key-hit ring, unread
    bool typing = false;        // a typing point is set
    key_wait wait;
};

// What the front-end has of the player's input.
struct input_look {
    bool line = false;       // a whole line waits
    bool line_empty = false; // ...and it is empty
    bool ended = false;      // no more will come
};

enum class turn : uint8_t {
    nothing,
    show_screen,  // show the page's new rows
    show_prompt,  // show the page's new rows, the time left and the prompt
    tell_time,    // take the (empty) line; show the time left and the prompt again
    type_line,    // take the line; type it at the prompt, then Enter
    answer_line,  // take the line; answer the wait for a key with Enter
    answer_again, // Enter without a line: the rest of a wait a line has answered
    end,          // end the program in order
};

class line_turns {
  public:
    // The next thing to do; nothing when the program or the player is to move first.
    turn next(const program_look& program, const input_look& input) const;
    // The front-end did what next() said, with the program as in that look; for show_screen,
    // whether the screen had new rows to show.
    void done(turn t, const program_look& program, bool new_rows = false);

  private:
    uint32_t shown_ = 0;    // the last wait (not a prompt's) whose screen was shown
    uint32_t answered_ = 0; // the last wait answered
    bool prompt_shown_ = false;
    bool line_typed_ = false;   // the last prompt has a line the program has not yet taken
    bool answer_again_ = false; // a line answered a wait for a key going down on this screen
    bool ended_ = false;
};

} // namespace gh
