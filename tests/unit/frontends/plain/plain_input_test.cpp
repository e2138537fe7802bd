// The plain front-end's input: bytes cut into lines, and a line as the key codes it types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/frontends/plain/plain_input.h"
#include "runtime/input/key_codes.h"

namespace gh {
namespace {

// Drains the input by calling take() while has_line() holds, so the lines come back in order and
// any piece still waiting for its line end stays behind.
std::vector<std::string> all_lines(input_lines& input) {
    std::vector<std::string> lines;
    while (input.has_line())
        lines.push_back(input.take());
    return lines;
}

TEST(plain_input, lines_come_whole_in_any_pieces_with_either_line_end) {
    input_lines input;
    input.add("lo");
    EXPECT_FALSE(input.has_line());
    // With "lo" waiting, this completes "look", then "w" (the "\r\n" counts as one line end), then
    // an empty line from the lone "\n", and leaves "qu" waiting for more.
    input.add("ok\nw\r\n\nqu");
    EXPECT_EQ(input.front(), "look");
    EXPECT_EQ(all_lines(input), (std::vector<std::string>{"look", "w", ""}));
    input.add("it\nlast");
    EXPECT_FALSE(input.ended());
    // Once end() is called, a piece with no line end becomes a line: "qu" joined with "it" gives
    // "quit", and "last" follows it.
    input.end();
    EXPECT_TRUE(input.ended());
    EXPECT_EQ(all_lines(input), (std::vector<std::string>{"quit", "last"})) << "a last line counts";

    // A line end just before end() adds no empty line, so "a\n" gives only "a".
    input_lines ended_on_a_line_end;
    ended_on_a_line_end.add("a\n");
    ended_on_a_line_end.end();
    EXPECT_EQ(all_lines(ended_on_a_line_end), (std::vector<std::string>{"a"}));
}

TEST(plain_input, a_line_types_the_codes_the_window_gives) {
    const int32_t foreign = key_code::foreign_char;
    const struct {
        const char* name;
        std::string line;
        bool utf8;
        std::vector<int32_t> codes;
    } cases[] = {
        {"ASCII as itself", "Look 2!", true, {'L', 'o', 'o', 'k', ' ', '2', '!'}},
        {"Latin-1 from UTF-8 as its byte", "caf\xC3\xA9", true, {'c', 'a', 'f', 0xE9}},
        {"beyond Latin-1: the foreign code", "\xE2\x82\xAC\xD0\x96", true, {foreign, foreign}},
        {"a byte no UTF-8 starts with: its Latin-1", "a\xE9z", true, {'a', 0xE9, 'z'}},
        {"a sequence cut short", "\xE2\x82", true, {0xE2}},
        {"an overlong form is no character", "\xE0\x80\xAF", true, {0xE0, 0xAF}},
        {"one byte a character elsewhere", "caf\xE9", false, {'c', 'a', 'f', 0xE9}},
        {"UTF-8 bytes elsewhere are Latin-1 bytes", "\xC3\xA9", false, {0xC3, 0xA9}},
        {"control characters type nothing", "a\tb\x1B[A\x7F\r", true, {'a', 'b', '[', 'A'}},
        {"C1 controls neither", "a\xC2\x85z", true, {'a', 'z'}},
        {"an empty line, nothing", "", true, {}},
    };
    // With utf8 false every byte is one Latin-1 code, so "\xC3\xA9" gives two codes where the same
    // bytes read as UTF-8 give the single code 0xE9. Control bytes type nothing, yet the "[A"
    // after an Escape still types '[' and 'A'.
    for (const auto& c : cases)
        EXPECT_EQ(key_codes_for_line(c.line, c.utf8), c.codes) << c.name;
}

} // namespace
} // namespace gh
