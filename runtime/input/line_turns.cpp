#include "runtime/input/line_turns.h"

namespace gh {

turn line_turns::next(const program_look& program, const input_look& input) const {
    const key_wait_kind kind = program.wait.kind;
    if (ended_ || kind == key_wait_kind::none) return turn::nothing;
    const turn when_no_line = input.ended ? turn::end : turn::nothing;

    // A prompt waits once before its first pass sets the typing point, with the turn screen
    // drawn but no countdown yet: no prompt to show before it is set.
    if (kind == key_wait_kind::key_hit && !program.typing) return turn::nothing;
    if (kind == key_wait_kind::key_hit) {
        // The prompt that took the last line leaves its Enter's release in the key-hit ring (or
        // the keys of a screen between), and only the next prompt takes them: while the ring
        // holds codes, the prompt in view may be the old one, about to return.
        if (line_typed_ && program.hits_waiting > 0) return turn::nothing;
        if (!prompt_shown_) return turn::show_prompt;
        if (!input.line) return when_no_line;
        return input.line_empty ? turn::tell_time : turn::type_line;
    }

    if (program.wait.number != shown_) return turn::show_screen;
    if (program.wait.number == answered_) return turn::nothing;
    switch (kind) {
    case key_wait_kind::key_press:
        // A press in the buffer is on its way to this wait already.
        if (program.press_waiting) return turn::nothing;
        // A screen that first waits for a key to go down, drops the presses and then waits for
        // one (the help screen) takes one line in all.
        if (answer_again_) return turn::answer_again;
        break;
    case key_wait_kind::key_down:
        break;
    default:
        // A pause ends by itself.
        return input.line ? turn::nothing : when_no_line;
    }
    return input.line ? turn::answer_line : when_no_line;
}

void line_turns::done(turn t, const program_look& program, bool new_rows) {
    switch (t) {
    case turn::show_prompt:
        prompt_shown_ = true;
        line_typed_ = false;
        answer_again_ = false;
        break;
    case turn::type_line:
        prompt_shown_ = false;
        line_typed_ = true;
        break;
    case turn::show_screen:
        shown_ = program.wait.number;
        prompt_shown_ = false;
        if (new_rows) answer_again_ = false;
        break;
    case turn::answer_line:
        answered_ = program.wait.number;
        answer_again_ = program.wait.kind == key_wait_kind::key_down;
        break;
    case turn::answer_again:
        answered_ = program.wait.number;
        answer_again_ = false;
        break;
    case turn::end:
        ended_ = true;
        break;
    case turn::tell_time:
    case turn::nothing:
        break;
    }
}

} // namespace gh
