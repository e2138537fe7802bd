// The words the plain front-end writes: the page's characters in the output's character set,
// the boxes as lines. Pure functions.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/message_box.h"

namespace gh {

// Code page 437 bytes as UTF-8 (the characters they show), or as the closest ASCII: box rules
// as -, | and +, letters without their accents, ligatures and fractions spelt out, ? where
// nothing is close. Either way no control character.
std::string readable_text(std::string_view cp437, bool utf8);

// The closest ASCII for one code page 437 character: one to three printable characters.
std::string_view closest_ascii(unsigned char cp437);

// A message box as lines to read: its caption, then each line of its text (code page 437, as
// readable_text makes it). Its choices, the question that waits on the line after: "(y/n) ",
// "(Enter) ".
std::vector<std::string> box_lines(std::string_view caption, std::string_view text, bool utf8);
std::string_view box_choices(box_buttons buttons);

// The answer a line gives a box: OK to any line; y or yes, n or no (any case), and the empty
// line for the first button, as Enter elsewhere. None when the line answers nothing.
std::optional<box_answer> box_answer_for_line(std::string_view line, box_buttons buttons);

} // namespace gh
