// Boxes as an HTML dialog over the page. The asking thread (a worker) waits for the answer as
// it waits for the X11 dialog; the page's main thread shows the dialog and cannot wait itself.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <mutex>
#include <string>

#include "runtime/core/message_box.h"
#include "runtime/fonts/fonts.h"
#include "runtime/fonts/utf8.h"
#include "runtime/frontends/web/page_bridge.h"
#include "runtime/frontends/web/page_codes.h"
#include "runtime/platform/wake_word.h"

namespace gh::platform {

namespace {

// 0 while a box waits; then what the page answered (page_box_answer). Written by the main
// thread, read by the asking thread.
std::atomic<uint32_t> answer_word{0};
std::mutex one_box_at_a_time;

std::string utf8_of(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes)
        append_utf8(c == '\n' ? U'\n' : cp437_to_unicode[c], out);
    return out;
}

} // namespace

bool show_page_dialog(std::string_view caption, std::string_view text, box_buttons buttons,
                      box_answer& answer) {
    if (emscripten_is_main_runtime_thread()) return false;
    std::lock_guard hold(one_box_at_a_time);
    const std::string c = utf8_of(caption), t = utf8_of(text);
    answer_word = 0;
    // c and t live until the answer, which comes after the page has shown them.
    page_bridge::post_box(c.c_str(), t.c_str(), buttons == box_buttons::yes_no);
    while (answer_word.load() == 0)
        wait_for_word_change(answer_word, 0, 1000);
    switch (static_cast<page_box_answer>(answer_word.load())) {
    case page_box_answer::yes:
        answer = box_answer::yes;
        break;
    case page_box_answer::no:
        answer = box_answer::no;
        break;
    case page_box_answer::dismissed:
        answer = dismissed_answer(buttons);
        break;
    default:
        answer = box_answer::ok;
        break;
    }
    return true;
}

namespace {

class page_dialog_boxes final : public message_box_backend {
  public:
    box_answer show(std::string_view caption, std::string_view text, box_buttons buttons) override {
        box_answer answer{};
        if (show_page_dialog(caption, text, buttons, answer)) return answer;
        // The page's own thread cannot wait for the page: the box went to the console alone.
        return unanswered_answer(buttons);
    }
};

page_dialog_boxes dialog_boxes;

} // namespace

message_box_backend& page_message_box() {
    return dialog_boxes;
}

} // namespace gh::platform

extern "C" EMSCRIPTEN_KEEPALIVE void gh_box_answered(int32_t answer) {
    gh::platform::answer_word = static_cast<uint32_t>(answer);
    gh::platform::wake_word_waiters(gh::platform::answer_word);
}
