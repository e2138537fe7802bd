// Byte streams printed on a text page, mixed with the other output operations the runtime
// has (line ends, zones, cursor placement, colours, clearing, the closing prompt's one-row
// window, other pages as destination). After every step the cursor and pending_wrap are in
// range and nothing outside the destination page's cells has changed in the text video area
// around it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/low_memory.h"
#include "runtime/core/message_box.h"
#include "runtime/core/shared_words.h"
#include "runtime/fonts/fonts.h"
#include "runtime/platform/clock.h"
#include "runtime/screen/pages.h"
#include "runtime/screen/text_output.h"
#include "runtime/strings/text_string.h"
#include "tests/fuzz/fuzz_input.h"

using namespace gh;

namespace {

// The bell waits 250 ms: time here only moves when someone sleeps.
class instant_clock final : public platform::clock_source {
  public:
    int64_t elapsed_ms() override { return now_; }
    void sleep_ms(int64_t ms) override { now_ += ms; }
    bool local_ms_since_midnight(uint32_t& ms) override {
        ms = static_cast<uint32_t>(now_ % 86400000);
        return true;
    }

  private:
    int64_t now_ = 0;
};

// No output operation should ask anything; answer as the player who goes on.
class quiet_boxes final : public message_box_backend {
  public:
    box_answer show(std::string_view, std::string_view, box_buttons buttons) override {
        return buttons == box_buttons::ok ? box_answer::ok : box_answer::yes;
    }
};

// The guarded stretch of low memory: the text video area and a margin on either side.
constexpr std::size_t guard_start = lm_text_video - 0x1000;
constexpr std::size_t guard_end = lm_text_video + 0x10000 + 0x1000;

struct page_span {
    std::size_t start = 0, end = 0; // offsets in low memory; empty when not in the area
};

page_span span_of(const image_record* r) {
    const uint8_t* base = low_memory();
    const std::size_t bytes = static_cast<std::size_t>(r->width) * r->height * 2;
    if (r->data < base + guard_start || r->data >= base + guard_end) return {};
    const auto start = static_cast<std::size_t>(r->data - base);
    return {start, start + bytes};
}

void check_cursor(const image_record* r) {
    GH_FUZZ_CHECK(r->is_text);
    GH_FUZZ_CHECK(r->cursor_row >= 1 && r->cursor_row <= r->height);
    GH_FUZZ_CHECK(r->cursor_column >= 1 && r->cursor_column <= r->width);
    GH_FUZZ_CHECK(r->pending_wrap <= 2);
    GH_FUZZ_CHECK(r->window_top >= 1 && r->window_top <= r->window_bottom &&
                  r->window_bottom <= r->height);
    // What the program is told stays on the page as well.
    GH_FUZZ_CHECK(cursor_row() >= 1 && cursor_row() <= r->height);
    GH_FUZZ_CHECK(cursor_column() >= 1 && cursor_column() <= r->width);
}

// What statement_check does when the player chooses to go on.
void go_on_after_error() {
    shared.pending_error = 0;
    shared.event_pending = 0;
}

class runner {
  public:
    explicit runner(fuzzing::fuzz_input& in) : in_(in) {}

    void run() {
        while (!in_.empty()) {
            image_record* before = destination_image();
            GH_FUZZ_CHECK(before != nullptr);
            const page_span span = span_of(before);
            const int32_t stride = page_stride();
            const uint8_t* memory = low_memory();
            guard_.assign(memory + guard_start, memory + guard_end);

            step();
            go_on_after_error();

            image_record* after = destination_image();
            GH_FUZZ_CHECK(after != nullptr);
            check_cursor(after);
            // The one-time switch to 80 x 50 lays the whole area out anew; a new destination
            // page was chosen by the step itself.
            if (page_stride() != stride || after != before) continue;
            const std::size_t cut = span.end > span.start ? span.start : guard_end;
            const std::size_t resume = span.end > span.start ? span.end : guard_end;
            GH_FUZZ_CHECK(std::memcmp(memory + guard_start, guard_.data(), cut - guard_start) == 0);
            GH_FUZZ_CHECK(std::memcmp(memory + resume, guard_.data() + (resume - guard_start),
                                      guard_end - resume) == 0);
        }
    }

  private:
    text_string* text(std::string& bytes) {
        bytes = in_.bytes(255);
        text_.text = reinterpret_cast<uint8_t*>(bytes.data());
        text_.length = static_cast<int32_t>(bytes.size());
        text_.is_read_only = 1;
        return &text_;
    }

    void step() {
        std::string bytes;
        switch (in_.byte() % 11) {
        case 0:
        case 1:
        case 2: // the common case, weighted up
            print_text(text(bytes), in_.byte() & 1);
            break;
        case 3:
            print_string(text(bytes));
            break;
        case 4:
            print_newline();
            break;
        case 5:
            print_to_next_zone();
            break;
        case 6: { // rows and columns near and past the edges, sometimes wild
            const uint8_t wild = in_.byte();
            const int32_t row = wild & 1 ? in_.value<int32_t>() : in_.byte() % 56 - 2;
            const int32_t column = wild & 2 ? in_.value<int32_t>() : in_.byte() % 86 - 2;
            const int32_t visible = in_.byte() % 3;
            const int32_t start = in_.byte() % 34 - 1;
            const int32_t stop = in_.byte() % 34 - 1;
            locate_cursor(row, column, visible, start, stop, in_.byte() & 31);
            break;
        }
        case 7:
            set_colors(in_.byte() % 40 - 4, in_.byte() % 20 - 2, 0, in_.byte() & 7);
            break;
        case 8:
            clear_screen(in_.byte() % 4 - 1, in_.byte(), in_.byte() & 3);
            break;
        case 9: { // the closing prompt's narrowing of the text window to the last row
            image_record* r = destination_image();
            const int16_t rows = static_cast<int16_t>(r->height);
            r->window_top = r->window_bottom = rows;
            r->cursor_row = rows;
            r->cursor_column = 1;
            r->pending_wrap = 0;
            break;
        }
        case 10:
            select_destination(in_.byte() % 8);
            break;
        }
    }

    fuzzing::fuzz_input& in_;
    text_string text_{};
    std::vector<uint8_t> guard_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static instant_clock clock;
    static quiet_boxes boxes;
    static const bool ready = [] {
        platform::set_active_clock(&clock);
        set_message_box_backend(&boxes);
        init_fonts_and_palettes(); // read-only tables once made
        clear_low_memory();        // the screen mode below blanks the whole text video area
        return true;
    }();
    (void)ready;

    reset_control_words();
    init_string_storage(4096);
    init_image_table();
    set_screen_mode(0, 0, 0, 0);
    GH_FUZZ_CHECK(shared.pending_error.load() == 0);

    fuzzing::fuzz_input in(data, size);
    runner(in).run();
    return 0;
}
