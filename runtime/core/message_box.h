// Modal message boxes (error, critical and "Alert" boxes). Every box is also written to
// stderr, and shown by the front-end's box when one is installed. Safe to call from any thread.
#pragma once
#include <string_view>

namespace gh {

enum class box_buttons { ok, yes_no };
enum class box_answer { ok, yes, no };

// What shows a box: the front-end's (installed by start-up), or a test's recorder. Without one
// the box is written to stderr alone and a Yes/No question counts as No.
class message_box_backend {
  public:
    virtual ~message_box_backend() = default;
    virtual box_answer show(std::string_view caption, std::string_view text,
                            box_buttons buttons) = 0;
};

// Whether every box is also written to stderr (on at start). The terminal front-end turns it
// off while stderr is the terminal it draws the boxes on.
void write_boxes_to_stderr(bool on);

box_answer message_box(std::string_view caption, std::string_view text, box_buttons buttons);

// A box closed without a choice (Escape, the window's close button) goes on: only No ends the
// program, so it answers as its first button does.
box_answer dismissed_answer(box_buttons buttons);
// A box that nobody can answer (no display, the terminal gone): a question counts as No.
box_answer unanswered_answer(box_buttons buttons);

void set_message_box_backend(message_box_backend* backend); // nullptr: stderr alone

} // namespace gh
