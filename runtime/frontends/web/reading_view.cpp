// The screens are read by the plain lines' own rules (line_turns, page_reader); each line is
// typed at the prompt or answers a screen. The canvas goes on being drawn beside the view; the
// page shows one or the other. In the picture the player's keys go to the program as they come,
// and the same reader tells the page the rows new at each wait, for a screen reader.
#include "runtime/frontends/web/reading_view.h"

#include <emscripten.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "runtime/fonts/utf8.h"
#include "runtime/frames/page_picture.h"
#include "runtime/frames/page_reading.h"
#include "runtime/frames/page_text.h"
#include "runtime/frontends/web/page_bridge.h"
#include "runtime/frontends/web/web_front_end.h"
#include "runtime/input/key_waits.h"
#include "runtime/input/line_turns.h"
#include "runtime/screen/typing_point.h"

namespace gh {

namespace {

struct reading_state {
    bool on = false;
    line_turns turns;
    page_reader reader;
    std::deque<std::string> lines; // the player's lines, UTF-8, not yet taken
    std::string countdown;         // as the page was told it last
};
reading_state reading;

void press(std::string_view code, std::string_view key) {
    page_key_event(code, key, {}, true);
    page_key_event(code, key, {}, false);
}

// Each character of a line as the page's key event for it, then Enter.
void type_line(const std::string& line) {
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t start = at;
        if (next_utf8(line, at) >= 0x20)
            press("", std::string_view(line).substr(start, at - start));
    }
    press("Enter", "Enter");
}

void tell_screen(const std::vector<std::string>& rows, bool at_prompt, bool any_key,
                 const page_picture& page) {
    std::string text;
    for (const std::string& row : rows) {
        text += cp437_as_utf8(row);
        text += '\n';
    }
    const std::string prompt = cp437_as_utf8(reading.reader.prompt());
    const std::string time_left = time_left_in_words(page).value_or("");
    page_bridge::read_screen(text.c_str(), at_prompt, prompt.c_str(), any_key, time_left.c_str());
}

// The countdown in whole seconds: its tenths would have the page told ten times a second.
void tell_countdown() {
    const std::optional<page_picture> page = snapshot_display_page();
    if (!page) return;
    std::string countdown;
    for (const std::string& row : page_rows(*page))
        if (countdown_in_words(row)) countdown = row.substr(row.find_first_not_of(' '));
    if (const std::size_t point = countdown.find('.'); point != std::string::npos)
        countdown.resize(point);
    if (countdown == reading.countdown) return;
    reading.countdown = countdown;
    page_bridge::read_countdown(countdown.c_str());
}

// One look at the program and one thing done about it; false when there was nothing to do (or
// the program moved while the view looked).
bool take_a_turn() {
    typing_point typing;
    const program_look look = look_at_program(typing);
    input_look input;
    input.line = !reading.lines.empty();
    input.line_empty = input.line && reading.lines.front().empty();

    const turn t = reading.turns.next(look, input);
    bool new_rows = false;
    switch (t) {
    case turn::nothing:
    case turn::end: // the page's input never ends
        return false;
    case turn::show_screen: {
        const std::optional<page_picture> page = page_in_wait(look.wait, typing);
        if (!page) return false;
        const std::vector<std::string> rows = reading.reader.new_rows(*page);
        new_rows = !rows.empty();
        if (new_rows) tell_screen(rows, false, look.wait.kind != key_wait_kind::pause, *page);
        break;
    }
    case turn::show_prompt:
    case turn::tell_time: {
        const std::optional<page_picture> page = page_in_wait(look.wait, typing);
        if (!page) return false;
        std::vector<std::string> rows;
        if (t == turn::show_prompt) {
            rows = reading.reader.new_rows(*page, typing.row - 1);
            reading.reader.read_prompt(*page, typing);
        } else {
            reading.lines.pop_front();
        }
        tell_screen(rows, true, false, *page);
        break;
    }
    case turn::type_line:
        reading.reader.typed_at_prompt(typing);
        type_line(reading.lines.front());
        reading.lines.pop_front();
        break;
    case turn::answer_line:
        reading.lines.pop_front();
        press("Enter", "Enter");
        break;
    case turn::answer_again:
        press("Enter", "Enter");
        break;
    }
    reading.turns.done(t, look, new_rows);
    return true;
}

// The picture's reading: at each wait the rows new since the last, the countdown and the
// prompt's row left out (what is typed there is the player's own, and no news when the prompt
// ends). Nothing while the program is between waits, or at a prompt before its first pass.
void read_in_picture() {
    typing_point typing;
    const program_look look = look_at_program(typing);
    const key_wait_kind kind = look.wait.kind;
    const bool at_prompt = kind == key_wait_kind::key_hit;
    if (kind == key_wait_kind::none || (at_prompt && !look.typing)) return;
    const std::optional<page_picture> page = page_in_wait(look.wait, typing);
    if (!page) return;
    const std::vector<std::string> rows =
        reading.reader.new_rows(*page, at_prompt ? typing.row - 1 : -1);
    if (at_prompt) {
        reading.reader.read_prompt(*page, typing);
        reading.reader.typed_at_prompt(typing);
    }
    if (!rows.empty()) tell_screen(rows, at_prompt, kind != key_wait_kind::pause, *page);
}

} // namespace

void reset_reading_view() {
    reading = reading_state{};
}

} // namespace gh

extern "C" {

EMSCRIPTEN_KEEPALIVE void gh_reading_view(bool on) {
    gh::reading = gh::reading_state{};
    gh::reading.on = on;
    // Back in the picture, the screen as it shows now is not news.
    if (!on)
        if (const std::optional<gh::page_picture> page = gh::snapshot_display_page())
            gh::reading.reader.new_rows(*page);
}

EMSCRIPTEN_KEEPALIVE void gh_reading_line(const char* line) {
    if (gh::reading.on) gh::reading.lines.emplace_back(line);
}

EMSCRIPTEN_KEEPALIVE void gh_look_at_program() {
    // In the reading view, everything the program and the lines allow now.
    if (gh::reading.on)
        while (gh::take_a_turn()) {
        }
    else
        gh::read_in_picture();
    gh::tell_countdown();
}

} // extern "C"
