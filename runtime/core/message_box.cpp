/*
 * Writes every box to stderr while that is on and passes it to the installed backend. Both
 * settings are atomics, so any thread may change them.
 */
#include "runtime/core/message_box.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace gh {

namespace {
std::atomic<message_box_backend*> backend{nullptr};
std::atomic<bool> boxes_to_stderr{true};
} // namespace

void write_boxes_to_stderr(bool on) {
    boxes_to_stderr = on;
}

void set_message_box_backend(message_box_backend* b) {
    backend = b;
}

box_answer message_box(std::string_view caption, std::string_view text, box_buttons buttons) {
    if (boxes_to_stderr.load()) {
        std::string line = std::string(caption) + ": ";
        // Newlines become spaces, so each box takes one stderr line.
        for (char c : text)
            line += (c == '\n') ? ' ' : c;
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    // Without a backend the answer is OK, or No for a question.
    if (message_box_backend* b = backend.load()) return b->show(caption, text, buttons);
    // Nobody to show it: the box has been written to stderr.
    return unanswered_answer(buttons);
}

box_answer dismissed_answer(box_buttons buttons) {
    // A dismissed question answers Yes, so it goes on.
    return buttons == box_buttons::ok ? box_answer::ok : box_answer::yes;
}

box_answer unanswered_answer(box_buttons buttons) {
    return buttons == box_buttons::ok ? box_answer::ok : box_answer::no;
}

} // namespace gh
