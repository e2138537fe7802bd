// The plain front-end's words: the code page in ASCII and UTF-8, the countdown in words, boxes.
#include <gtest/gtest.h>

#include <string>

#include "runtime/frontends/plain/plain_text.h"

namespace gh {
namespace {

// Checks every byte value 0 to 255: closest_ascii is never empty and uses only printable ASCII,
// printable ASCII maps to itself, and the UTF-8 form of a byte contains no control byte below 32
// and no 127.
TEST(plain_text, every_character_has_printable_ascii_and_utf8_has_no_control_character) {
    for (int c = 0; c < 256; ++c) {
        // c runs to 255, and the cast keeps it a byte value rather than a negative char.
        const std::string_view ascii = closest_ascii(static_cast<unsigned char>(c));
        ASSERT_FALSE(ascii.empty()) << c;
        for (const char a : ascii)
            EXPECT_TRUE(a >= 32 && a <= 126) << c;
        if (c >= 32 && c <= 126) {
            EXPECT_EQ(ascii, std::string(1, static_cast<char>(c)));
        }
        // The byte goes through readable_text alone, in UTF-8 mode.
        const std::string utf8 = readable_text(std::string(1, static_cast<char>(c)), true);
        for (const char u : utf8)
            EXPECT_FALSE(static_cast<unsigned char>(u) < 32 || u == 127) << c;
    }
}

// Each case gives code page 437 bytes, the text readable_text makes of them with utf8 false, and
// the text it makes with utf8 true. In ASCII, every corner and junction becomes '+', whether its
// lines are single or double.
TEST(plain_text, close_ascii_and_utf8_for_rules_letters_and_signs) {
    const struct {
        const char* cp437;
        const char* ascii;
        const char* utf8;
    } cases[] = {
        {"\xDA\xC4\xC2\xBF", "+-++", "┌─┬┐"},
        {"\xB3 \xBA", "| |", "│ ║"},
        {"\xC9\xCD\xCE\xBC", "+-++", "╔═╬╝"},
        {"caf\x82 \x9A\x62\x65r", "cafe Uber", "café Über"},
        {"\x91 \xE1 \xAB", "ae ss 1/2", "æ ß ½"},
        {"\x10\x11\x18\x19", "><^v", "►◄↑↓"},
        {"\xB0\xDB", "##", "░█"},
        {"\xFF", " ", " "}, // the no-break space
    };
    for (const auto& c : cases) {
        // The expected text itself is the failure message, so a failing case shows which case it
        // is.
        EXPECT_EQ(readable_text(c.cp437, false), c.ascii) << c.ascii;
        EXPECT_EQ(readable_text(c.cp437, true), c.utf8) << c.utf8;
    }
    // The character 0 shows as a blank.
    EXPECT_EQ(readable_text(std::string("a\0b", 3), true), "a b");
    // The explicit length 3 keeps the embedded "\0"; a plain literal would end the string at "a".
    EXPECT_EQ(readable_text(std::string("a\0b", 3), false), "a b");
}

// box_lines gives the caption first and then one line for each "\n"-separated part of the text. An
// empty text still gives one empty line.
TEST(plain_text, a_box_is_its_caption_and_text_lines_and_a_line_answers_it) {
    EXPECT_EQ(box_lines("Unhandled Error #5", "Line:7\nIllegal function call\nContinue?", false),
              (std::vector<std::string>{"Unhandled Error #5", "Line:7", "Illegal function call",
                                        "Continue?"}));
    EXPECT_EQ(box_lines("Alert", "", false), (std::vector<std::string>{"Alert", ""}));
    // The tab comes out as 'o' rather than as a control character.
    EXPECT_EQ(box_lines("Alert", "tab\there", false),
              (std::vector<std::string>{"Alert", "tabohere"})); // no control character gets out
    EXPECT_EQ(box_choices(box_buttons::yes_no), "(y/n) ");
    EXPECT_EQ(box_choices(box_buttons::ok), "(Enter) ");

    // box_answer_for_line ignores surrounding spaces and letter case, so " YES " counts as yes. An
    // empty line answers yes for yes_no. "nope" gets no answer, so a leading 'n' alone is not
    // enough. With ok buttons, any line answers ok.
    const struct {
        const char* line;
        box_buttons buttons;
        std::optional<box_answer> answer;
    } cases[] = {
        {"y", box_buttons::yes_no, box_answer::yes},
        {" YES ", box_buttons::yes_no, box_answer::yes},
        {"", box_buttons::yes_no, box_answer::yes},
        {"n", box_buttons::yes_no, box_answer::no},
        {"No", box_buttons::yes_no, box_answer::no},
        {"maybe", box_buttons::yes_no, std::nullopt},
        {"nope", box_buttons::yes_no, std::nullopt},
        {"", box_buttons::ok, box_answer::ok},
        {"anything", box_buttons::ok, box_answer::ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box_answer_for_line(c.line, c.buttons), c.answer) << '"' << c.line << '"';
}

} // namespace
} // namespace gh
