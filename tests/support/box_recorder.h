// Records message boxes instead of showing them, and answers questions as told.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "runtime/core/message_box.h"

namespace gh::testing {

struct recorded_box {
    std::string caption;
    std::string text;
    box_buttons buttons;
};

class box_recorder final : public message_box_backend {
  public:
    box_recorder() { set_message_box_backend(this); }
    ~box_recorder() override { set_message_box_backend(nullptr); }

    box_answer show(std::string_view caption, std::string_view text, box_buttons buttons) override {
        std::lock_guard lock(mutex_);
        boxes_.push_back({std::string(caption), std::string(text), buttons});
        return buttons == box_buttons::ok ? box_answer::ok : answer;
    }

    std::vector<recorded_box> boxes() {
        std::lock_guard lock(mutex_);
        return boxes_;
    }

    // The answer given to Yes/No questions.
    box_answer answer = box_answer::yes;

  private:
    std::mutex mutex_;
    std::vector<recorded_box> boxes_;
};

} // namespace gh::testing
