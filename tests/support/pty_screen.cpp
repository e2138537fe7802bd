/*
 * Keeps the grid of characters a terminal would show after a program's bytes. feed decodes escape
 * sequences and UTF-8 across calls, holding an incomplete one in pending_, and hands printable
 * characters to put and CSI sequences to control_sequence. The cursor x_, y_ is shared by all
 * three, and row reads one line back as UTF-8.
 */
#include "tests/support/pty_screen.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/fonts/utf8.h"

namespace gh::testing {

namespace {

// The n-th number of a sequence's parameters ("2;36"), `fallback` when missing or 0.
int parameter(std::string_view parameters, int n, int fallback) {
    // Skips n semicolon-separated fields: for "2;36", n 1 gives 36, and n 2 runs out of semicolons
    // and gives the fallback.
    for (int i = 0; i < n; ++i) {
        const std::size_t semicolon = parameters.find(';');
        if (semicolon == std::string_view::npos) return fallback;
        parameters.remove_prefix(semicolon + 1);
    }
    const int value = std::atoi(std::string(parameters.substr(0, parameters.find(';'))).c_str());
    // atoi gives 0 for an empty or non-numeric field, so "" and "0" both mean the fallback, as in
    // CUP, where a missing row means row 1.
    return value == 0 ? fallback : value;
}

} // namespace

pty_screen::pty_screen(int columns, int rows)
    : columns_(columns), rows_(rows),
      cells_(static_cast<std::size_t>(rows),
             std::u32string(static_cast<std::size_t>(columns), U' ')) {}

void pty_screen::put(char32_t c) {
    // x_ may stand at columns_, past the last column; a character there is dropped and the cursor
    // stays, so nothing wraps.
    if (x_ < columns_ && y_ < rows_)
        cells_[static_cast<std::size_t>(y_)][static_cast<std::size_t>(x_)] = c;
    x_ = std::min(x_ + 1, columns_);
}

void pty_screen::control_sequence(std::string_view parameters, char final) {
    switch (final) {
    case 'H':
    case 'f':
        // CUP parameters are a 1-based row;column pair, made 0-based and clamped onto the grid, so
        // "99;1" on 24 rows moves to the last row.
        y_ = std::clamp(parameter(parameters, 0, 1) - 1, 0, rows_ - 1);
        x_ = std::clamp(parameter(parameters, 1, 1) - 1, 0, columns_ - 1);
        return;
    case 'J':
        // Only "2" (the whole screen) clears, and the cursor does not move; ED 0 and ED 1 leave
        // the cells as they were.
        if (parameters == "2")
            for (std::u32string& row : cells_)
                row.assign(static_cast<std::size_t>(columns_), U' ');
        return;
    case 'K':
        // Only EL with no parameter, which clears from the cursor to the end of the line, is
        // carried out.
        if (parameters.empty() && y_ < rows_)
            for (int x = x_; x < columns_; ++x)
                cells_[static_cast<std::size_t>(y_)][static_cast<std::size_t>(x)] = U' ';
        return;
    default:
        return; // colours, modes: nothing a test of the text reads
    }
}

void pty_screen::feed(std::string_view bytes) {
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // Once an ESC is pending, every byte joins it until the sequence ends, so a printable byte
        // inside a sequence never reaches the grid.
        if (!pending_.empty() && pending_[0] == '\033') {
            pending_ += byte;
            if (pending_.size() == 2) {
                if (byte != '[' && byte != ']') pending_.clear(); // ESC and one byte (ESC 7 ...)
                continue;
            }
            // For "ESC ]", either BEL ends it or a backslash whose previous byte is ESC.
            if (pending_[1] == ']') { // an operating system command: up to BEL or ST
                if (byte == '\a' || (byte == '\\' && pending_[pending_.size() - 2] == '\033'))
                    pending_.clear();
                continue;
            }
            // A byte in 0x40..0x7E ends a CSI sequence; the parameters are what lies between "ESC
            // [" and that final byte.
            if (b >= 0x40 && b <= 0x7E) {
                control_sequence(std::string_view(pending_).substr(2, pending_.size() - 3), byte);
                pending_.clear();
            }
            continue;
        }
        if (!pending_.empty()) { // the rest of a UTF-8 character
            pending_ += byte;
            const auto lead = static_cast<unsigned char>(pending_[0]);
            // Lead bytes 0xC0..0xDF start 2-byte characters, 0xE0..0xEF 3-byte ones and 0xF0 up
            // 4-byte ones. For C3 A9: 0xC3 & 0x1F is 3, shifted by 6 and or'd with 0xA9 & 0x3F
            // (0x29), which gives 0xE9.
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (pending_.size() < length) continue;
            char32_t c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
            for (std::size_t i = 1; i < length; ++i)
                c = c << 6 | (static_cast<unsigned char>(pending_[i]) & 0x3F);
            pending_.clear();
            put(c);
            continue;
        }
        // Continuation bytes without a lead, and control bytes other than CR, LF and BS, are
        // dropped.
        if (b == 0x1B || b >= 0xC0) {
            pending_ = byte;
        } else if (b == '\r') {
            x_ = 0;
        } else if (b == '\n') {
            // LF keeps the column, and at the last row it stays there without scrolling.
            y_ = std::min(y_ + 1, rows_ - 1);
        } else if (b == '\b') {
            x_ = std::max(x_ - 1, 0);
        } else if (b >= 0x20 && b < 0x80) {
            put(b);
        }
    }
}

std::string pty_screen::row(int r) const {
    if (r < 1 || r > rows_) return "";
    std::string text;
    for (const char32_t c : cells_[static_cast<std::size_t>(r - 1)])
        append_utf8(c, text);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
    // "".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace gh::testing
