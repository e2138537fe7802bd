// The plain front-end's output as blocks of lines: a screen's new rows, the time left and the
// prompt, a box and its question. One empty line stands between two blocks; a block that
// ends with a question (the prompt "> ") leaves the line open for the player's answer. Only
// line ends, never another control character. Pure: it makes the bytes, the caller writes them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace gh {

class plain_transcript {
  public:
    // The bytes of a block of lines (each ended) and a question after them (left open); "" when
    // both are empty.
    std::string block(const std::vector<std::string>& lines, std::string_view question = {});
    // The player's line has been read. A terminal has echoed it with its line end (an empty
    // one where no question was open shows as the empty line between two blocks); anything
    // else (a pipe, a file) has shown nothing, and the question's line is still open.
    void line_read(bool echoed_by_a_terminal, bool empty);
    // The line end that closes an open question's line at the end ("" when none is open).
    std::string close();
    bool line_open() const { return line_open_; }

  private:
    bool line_open_ = false; // the last block ended with a question on its line
    bool written_ = false;
    bool empty_line_shown_ = false; // the player's empty line stands after the last block
};

// "Time left: 7 minutes 41 seconds.", from countdown_in_words.
std::string time_left_line(const std::string& words);

} // namespace gh
