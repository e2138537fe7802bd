/*
 * Collects input bytes in partial_ until a line feed, then queues the line with a trailing
 * carriage return removed. end() flushes an unended last line, and key_codes_for_line turns one
 * taken line into key codes, skipping control characters.
 */
#include "runtime/frontends/plain/plain_input.h"

#include "runtime/fonts/utf8.h"
#include "runtime/input/key_codes.h"

namespace gh {

void input_lines::add(std::string_view bytes) {
    for (const char c : bytes) {
        if (c != '\n') {
            partial_ += c;
            continue;
        }
        if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
        lines_.push_back(std::move(partial_));
        partial_.clear();
    }
}

void input_lines::end() {
    if (!partial_.empty()) add("\n");
    ended_ = true;
}

std::string input_lines::take() {
    // Callers must check has_line() first, because an empty deque has no front.
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

std::vector<int32_t> key_codes_for_line(std::string_view line, bool utf8) {
    std::vector<int32_t> codes;
    for (std::size_t at = 0; at < line.size();) {
        const char32_t c = utf8 ? next_utf8(line, at) : static_cast<unsigned char>(line[at++]);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        codes.push_back(c > 0xFF ? key_code::foreign_char : static_cast<int32_t>(c));
    }
    return codes;
}

} // namespace gh
