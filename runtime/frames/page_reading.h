// The display page read the way a front-end that shows lines reads it (the plain lines; the
// browser's reading view): only while the program waits for the player, the rows new to the
// reader once, never the countdown, the prompt's row apart.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/frames/page_picture.h"
#include "runtime/input/key_waits.h"
#include "runtime/input/line_turns.h"
#include "runtime/screen/typing_point.h"

namespace gh {

// One look at the program in the order line_turns reads it; `typing` gets the typing point seen.
program_look look_at_program(typing_point& typing);

// The page, taken while the program stays in the wait it was seen in (so that it is the whole
// screen, not one half written); none when the program moved on meanwhile. Any thread.
std::optional<page_picture> page_in_wait(const key_wait& wait, const typing_point& typing);

// The time left in words from the page's countdown row; none without a countdown.
std::optional<std::string> time_left_in_words(const page_picture& page);

// What one reader has read of the page. Its owner's thread only.
class page_reader {
  public:
    // The rows new to the reader, code page 437, as new_lines gives them, leaving out the
    // countdown and the prompt's row (-1: none); they count as read from now on.
    std::vector<std::string> new_rows(const page_picture& page, int32_t prompt_row = -1);
    // The prompt as its row shows it up to where typing goes on; remembered as the prompt.
    const std::string& read_prompt(const page_picture& page, const typing_point& typing);
    const std::string& prompt() const { return prompt_; }
    // A line is typed at the prompt now: the program's echo of it on that row is no news.
    void typed_at_prompt(const typing_point& typing) { echo_row_ = typing.row - 1; }

  private:
    std::vector<std::string> seen_; // the page's rows as the reader last read them
    std::string prompt_;            // the last prompt, as its row shows it (code page 437)
    int32_t echo_row_ = -1;         // the row of the prompt the last line was typed at
};

} // namespace gh
