/*
 * Turns code page 437 bytes into output text, either as UTF-8 through cp437_as_utf8 or byte by
 * byte through the ascii_forms table. It also turns message boxes into lines plus a question, and
 * a typed line into a box answer. box_lines converts its caption and each text line through
 * readable_text, so all of them are converted the same way. box_answer_for_line trims spaces and
 * lowers case before matching.
 */
#include "runtime/frontends/plain/plain_text.h"

#include <cctype>

#include "runtime/fonts/utf8.h"

namespace gh {

namespace {

// Code page 437 in ASCII, in the code page's order: the box rules as -, | and +, shades and
// blocks as #, arrows as the ASCII that points the same way.
constexpr std::string_view ascii_forms[256] = {
    // 0x00: the graphic characters of the control codes
    " ",
    "o",
    "o",
    "*",
    "*",
    "*",
    "*",
    "*",
    "#",
    "o",
    "o",
    "?",
    "?",
    "?",
    "?",
    "*",
    ">",
    "<",
    "|",
    "!!",
    "P",
    "S",
    "-",
    "|",
    "^",
    "v",
    ">",
    "<",
    "+",
    "-",
    "^",
    "v",
    // 0x20-0x7E: ASCII itself; 0x7F the house
    " ",
    "!",
    "\"",
    "#",
    "$",
    "%",
    "&",
    "'",
    "(",
    ")",
    "*",
    "+",
    ",",
    "-",
    ".",
    "/",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    ":",
    ";",
    "<",
    "=",
    ">",
    "?",
    "@",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "[",
    "\\",
    "]",
    "^",
    "_",
    "`",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "{",
    "|",
    "}",
    "~",
    "?",
    // 0x80: accented letters, currencies
    "C",
    "u",
    "e",
    "a",
    "a",
    "a",
    "a",
    "c",
    "e",
    "e",
    "e",
    "i",
    "i",
    "i",
    "A",
    "A",
    "E",
    "ae",
    "AE",
    "o",
    "o",
    "o",
    "u",
    "u",
    "y",
    "O",
    "U",
    "c",
    "L",
    "Y",
    "Pts",
    "f",
    // 0xA0: more letters, punctuation, fractions
    "a",
    "i",
    "o",
    "u",
    "n",
    "N",
    "a",
    "o",
    "?",
    "-",
    "-",
    "1/2",
    "1/4",
    "!",
    "<<",
    ">>",
    // 0xB0: shades, single and double box rules
    "#",
    "#",
    "#",
    "|",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "|",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "-",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "-",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "+",
    "#",
    "#",
    "#",
    "#",
    "#",
    // 0xE0: Greek letters and mathematics
    "a",
    "ss",
    "G",
    "p",
    "S",
    "s",
    "u",
    "t",
    "F",
    "O",
    "O",
    "d",
    "oo",
    "f",
    "e",
    "n",
    "=",
    "+-",
    ">=",
    "<=",
    "|",
    "|",
    "/",
    "~",
    "o",
    ".",
    ".",
    "v",
    "n",
    "2",
    "#",
    " ",
};

// Strips leading and trailing spaces only, not tabs; an empty or all-space view gives the empty
// view, so find_last_not_of never runs on it. Example: "  yes " gives "yes".
std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace

std::string_view closest_ascii(unsigned char cp437) {
    // The table is declared with 256 entries, so any unsigned char value is in range.
    return ascii_forms[cp437];
}

std::string readable_text(std::string_view cp437, bool utf8) {
    if (utf8) return cp437_as_utf8(cp437);
    std::string out;
    // One output byte per input byte is the common case; forms of two or three characters just
    // grow the string.
    out.reserve(cp437.size());
    for (const char c : cp437)
        out += closest_ascii(static_cast<unsigned char>(c));
    return out;
}

std::string_view box_choices(box_buttons buttons) {
    return buttons == box_buttons::yes_no ? "(y/n) " : "(Enter) ";
}

std::vector<std::string> box_lines(std::string_view caption, std::string_view text, bool utf8) {
    std::vector<std::string> lines = {readable_text(caption, utf8)};
    // The <= keeps one more pass after a trailing newline, so text ending in "\n" gives a last
    // empty line, and an empty text still gives one empty line after the caption. Example: "a\nb"
    // gives caption, "a", "b"; "a\n" gives caption, "a", "".
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(readable_text(text.substr(start, end - start), utf8));
        start = end + 1;
    }
    return lines;
}

std::optional<box_answer> box_answer_for_line(std::string_view line, box_buttons buttons) {
    // An OK box takes any line, even one that is neither y nor n.
    if (buttons == box_buttons::ok) return box_answer::ok;
    std::string word(trimmed(line));
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The empty line, including a line of only spaces, answers yes, the first button.
    if (word.empty() || word == "y" || word == "yes") return box_answer::yes;
    if (word == "n" || word == "no") return box_answer::no;
    // Anything else leaves the box waiting for another line.
    return std::nullopt;
}

} // namespace gh
