// The message box in a terminal: drawn as a box of text over the page and answered with the
// window's box's keys: Enter, Space and Escape for the first button (OK or Yes: only No ends
// the program), Y and N on a Yes/No box.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/message_box.h"
#include "runtime/frontends/terminal/terminal.h"
#include "runtime/frontends/terminal/terminal_writer.h"

namespace gh {

// The bytes that draw the box in the middle of the page as `under` last drew it, with what
// its terminal offers.
std::string box_picture(std::string_view caption, std::string_view text, box_buttons buttons,
                        const terminal_writer& under);

// The answer a key gives, or none when the key does not answer the box.
std::optional<box_answer> box_answer_for(const platform::terminal_key& key, box_buttons buttons);

} // namespace gh
