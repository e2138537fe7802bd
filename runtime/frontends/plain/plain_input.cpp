#include "runtime/frontends/plain/plain_input.h"

#include "runtime/input/key_codes.h"

namespace gh {

namespace {

// The code point at `at` and the bytes it takes; a byte that starts no valid sequence is
// taken alone, as its Latin-1 character.
char32_t next_utf8(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    int length = 0;
    char32_t c = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        c = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        c = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        c = first & 0x07;
    }
    if (length == 0 || at + length > text.size()) return byte(at++);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return byte(at++);
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    // Overlong forms and surrogates are no characters.
    if ((length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (length == 4 && (c < 0x10000 || c > 0x10FFFF)))
        return byte(at++);
    at += length;
    return c;
}

} // namespace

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
