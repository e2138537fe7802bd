/*
 * Tracks, across blocks, whether the last question's line is still open, whether anything was
 * written, and whether the player's echoed empty line already separates blocks. block() uses these
 * to add just the line ends needed before the new lines.
 */
#include "runtime/frontends/plain/plain_transcript.h"

namespace gh {

std::string plain_transcript::block(const std::vector<std::string>& lines,
                                    std::string_view question) {
    if (lines.empty() && question.empty()) return {};
    std::string out;
    if (line_open_) out += '\n';
    // Skips the separating empty line when an echoed empty answer already shows one.
    if (written_ && !empty_line_shown_) out += '\n';
    empty_line_shown_ = false;
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
    out += question;
    line_open_ = !question.empty();
    written_ = true;
    return out;
}

void plain_transcript::line_read(bool echoed_by_a_terminal, bool empty) {
    if (!echoed_by_a_terminal) return;
    empty_line_shown_ = empty && !line_open_;
    line_open_ = false;
}

std::string plain_transcript::close() {
    if (!line_open_) return {};
    line_open_ = false;
    return "\n";
}

std::string time_left_line(const std::string& words) {
    return "Time left: " + words + ".";
}

} // namespace gh
