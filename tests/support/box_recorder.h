// Records message boxes instead of showing them, and answers questions as told.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "runtime/platform/message_box.h"

namespace gh::testing {

struct recorded_box {
    std::string caption;
    std::string text;
    platform::box_buttons buttons;
};

class box_recorder final : public platform::message_box_backend {
  public:
    box_recorder() { platform::set_message_box_backend(this); }
    ~box_recorder() override { platform::set_message_box_backend(nullptr); }

    platform::box_answer show(std::string_view caption, std::string_view text,
                              platform::box_buttons buttons) override {
        std::lock_guard lock(mutex_);
        boxes_.push_back({std::string(caption), std::string(text), buttons});
        return buttons == platform::box_buttons::ok ? platform::box_answer::ok : answer;
    }

    std::vector<recorded_box> boxes() {
        std::lock_guard lock(mutex_);
        return boxes_;
    }

    // The answer given to Yes/No questions.
    platform::box_answer answer = platform::box_answer::yes;

  private:
    std::mutex mutex_;
    std::vector<recorded_box> boxes_;
};

} // namespace gh::testing
