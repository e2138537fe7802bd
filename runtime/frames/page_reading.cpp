/*
 * Reads the page for a front-end that speaks it: look_at_program records the key state and typing
 * point, page_in_wait takes a picture only if neither has moved since, and page_reader returns
 * rows not yet read, leaving out the prompt row and countdowns, with read_prompt keeping the
 * prompt text so that its echo is recognised.
 */
#include "runtime/frames/page_reading.h"

#include <algorithm>

#include "runtime/frames/page_text.h"
#include "runtime/input/key_buffers.h"

namespace gh {

namespace {

bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

std::string trimmed_right(std::string text) {
    // With all spaces, find_last_not_of gives npos, npos + 1 wraps to 0 and the text becomes
    // empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace

program_look look_at_program(typing_point& typing) {
    program_look look;
    look.press_waiting = key_press_waiting();
    look.hits_waiting = key_hits_waiting();
    typing = current_typing_point();
    look.typing = typing.row > 0;
    look.wait = current_key_wait();
    return look;
}

std::optional<page_picture> page_in_wait(const key_wait& wait, const typing_point& typing) {
    std::optional<page_picture> page = snapshot_display_page();
    // A picture taken after the wait or the typing point moved belongs to another state, so none
    // is returned.
    if (!page || current_key_wait() != wait) return std::nullopt;
    const typing_point now = current_typing_point();
    if (now.row != typing.row || now.column != typing.column) return std::nullopt;
    return page;
}

std::optional<std::string> time_left_in_words(const page_picture& page) {
    for (const std::string& row : page_rows(page))
        if (std::optional<std::string> words = countdown_in_words(row)) return words;
    return std::nullopt;
}

std::vector<std::string> page_reader::new_rows(const page_picture& page, int32_t prompt_row) {
    const std::vector<std::string> rows = page_rows(page);
    std::vector<bool> left_out(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        left_out[r] = static_cast<int32_t>(r) == prompt_row || countdown_in_words(rows[r]);
    // The row the last line was typed at shows the program's echo of it: the reader has read
    // that (it is what was typed).
    const auto echo = static_cast<std::size_t>(echo_row_);
    // An empty trimmed prompt matches any echo row; seen_ grows when the echo row lies past the
    // rows last seen.
    if (echo_row_ >= 0 && echo < rows.size() && starts_with(rows[echo], trimmed_right(prompt_))) {
        seen_.resize(std::max(seen_.size(), echo + 1));
        seen_[echo] = rows[echo];
    }
    // The echo mark serves one call only.
    echo_row_ = -1;
    std::vector<std::string> lines = new_lines(seen_, rows, left_out);
    seen_ = rows;
    return lines;
}

const std::string& page_reader::read_prompt(const page_picture& page, const typing_point& typing) {
    const int32_t row = std::min(typing.row - 1, page.height - 1);
    const int32_t end = std::min(typing.column - 1, page.width);
    prompt_.clear();
    for (int32_t x = 0; x < end; ++x) {
        // Cells are character then attribute, so cell x of the row starts at (row * width + x) *
        // 2; zero bytes read as spaces.
        const uint8_t c = page.cells[(static_cast<std::size_t>(row) * page.width + x) * 2];
        prompt_ += static_cast<char>(c == 0 ? ' ' : c);
    }
    return prompt_;
}

} // namespace gh
