/*
 * Draws a message box as UTF-8 box-drawing text centred over the writer's page area, converting
 * caption, text and button row from code page 437, and maps one terminal key to a box answer. Each
 * row is written after its own cursor move.
 */
#include "runtime/frontends/terminal/terminal_box.h"

#include <algorithm>
#include <vector>

#include "runtime/fonts/fonts.h"
#include "runtime/fonts/utf8.h"
#include "runtime/frontends/terminal/escape_sequences.h"

namespace gh {

namespace {

// Always returns at least one line: an empty text gives one empty line, and a trailing newline
// gives a last empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 1);
    }
}

void append_text(std::string_view bytes, std::string& out) {
    for (const char c : bytes)
        append_utf8(cp437_to_unicode[static_cast<uint8_t>(c)], out);
}

void append_repeated(std::string_view piece, int32_t count, std::string& out) {
    for (int32_t i = 0; i < count; ++i)
        out += piece;
}

} // namespace

std::string box_picture(std::string_view caption, std::string_view text, box_buttons buttons,
                        const terminal_writer& under) {
    const page_area area = under.area();
    const std::vector<std::string_view> lines = split_lines(text);
    const std::string_view button_row = buttons == box_buttons::ok ? "[ OK ]" : "[ Yes ]   [ No ]";
    // Widths are counted as one cell per byte. Example: a 5-byte caption with OK and short lines
    // gives inner 9, then 13 after the padding, and a box 15 wide.
    int32_t inner = static_cast<int32_t>(std::max(caption.size() + 4, button_row.size()));
    for (const std::string_view line : lines)
        inner = std::max(inner, static_cast<int32_t>(line.size()));
    inner += 4; // two blanks on each side
    const int32_t box_width = inner + 2;
    const int32_t box_height = static_cast<int32_t>(lines.size()) + 6;
    // When the area is narrower than the box, max keeps the box at the area's left edge rather
    // than outside it.
    const int32_t left = area.left + std::max(0, (area.width - box_width) / 2);
    int32_t y = area.top + std::max(0, (area.height - box_height) / 2);

    // Black on light grey, as the window's box, or reverse video where there are no colours;
    // the cursor hidden while it is up.
    std::string out(under.offers().cursor_visibility ? sequences::dectcem_hide : "");
    if (under.depth() != colour_depth::none)
        out += sequences::sgr_box;
    else
        out += under.offers().reverse ? sequences::sgr_reverse : sequences::sgr_reset;
    // One row inside the frame: body (body_width cells wide) padded with blanks.
    auto row = [&](std::string_view body, int32_t body_width) {
        // Each row moves the cursor itself and increments the captured y, so rows stack downward.
        append_move(left, y++, out);
        out += "│";
        out += body;
        // body_width is passed separately because body holds UTF-8 bytes, which can outnumber its
        // cells.
        append_repeated(" ", inner - body_width, out);
        out += "│";
    };
    auto centred = [&](std::string_view body) {
        const int32_t pad = (inner - static_cast<int32_t>(body.size())) / 2;
        std::string line(static_cast<std::size_t>(pad), ' ');
        append_text(body, line);
        row(line, pad + static_cast<int32_t>(body.size()));
    };

    append_move(left, y++, out);
    out += "┌─ ";
    append_text(caption, out);
    out += ' ';
    // Fills the rest of the top border, so it is exactly inner wide between the corners.
    append_repeated("─", inner - 3 - static_cast<int32_t>(caption.size()), out);
    out += "┐";
    row("", 0);
    for (const std::string_view line : lines) {
        std::string body = "  ";
        append_text(line, body);
        row(body, 2 + static_cast<int32_t>(line.size()));
    }
    row("", 0);
    centred(button_row);
    append_move(left, y, out);
    out += "└";
    append_repeated("─", inner, out);
    out += "┘";
    // Resets the colours so that what is drawn afterwards does not take the box's attributes.
    out += sequences::sgr_reset;
    return out;
}

std::optional<box_answer> box_answer_for(const platform::terminal_key& key, box_buttons buttons) {
    using kind = platform::terminal_key::kind;
    const box_answer first = buttons == box_buttons::ok ? box_answer::ok : box_answer::yes;
    // Enter as a named key, a raw carriage return (13) or Space picks the first button; Escape
    // gives dismissed_answer.
    if (key.what == kind::named && key.key == platform::named_key::enter) return first;
    if (key.what != kind::character || key.modifiers != 0) return std::nullopt;
    switch (key.character) {
    case 13:
    case ' ':
        return first;
    case 27:
        return dismissed_answer(buttons);
    case 'y':
    case 'Y':
        if (buttons == box_buttons::yes_no) return box_answer::yes;
        break;
    case 'n':
    case 'N':
        if (buttons == box_buttons::yes_no) return box_answer::no;
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace gh
