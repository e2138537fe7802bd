// When the terminal gets a picture: the countdown alone at most every pace, anything more at
// once, and a picture that waited when its time comes.
#include <gtest/gtest.h>

#include <string>

#include "runtime/frontends/terminal/terminal_pace.h"

namespace gh {
namespace {

// The prompt's screen: the countdown on row 1, what was typed on row 2.
page_picture prompt(int32_t milliseconds_left, const std::string& typed = "") {
    page_picture p;
    p.width = 20;
    p.height = 3;
    const std::string countdown = "   " + std::to_string(milliseconds_left / 60000) + ":" +
                                  std::to_string(milliseconds_left / 1000 % 60) + "." +
                                  std::to_string(milliseconds_left % 1000);
    for (std::string row : {std::string("A room."), countdown, "> " + typed}) {
        row.resize(20, ' ');
        for (const char c : row) {
            p.cells.push_back(static_cast<uint8_t>(c));
            p.cells.push_back(0x02);
        }
    }
    p.cursor_x = 2 + static_cast<int32_t>(typed.size());
    p.cursor_y = 2;
    p.cursor_visible = true;
    return p;
}

// The prompt's passes, 30 a second for ten seconds, each offered when it is built.
TEST(picture_pace, the_countdown_alone_goes_at_most_ten_times_a_second) {
    picture_pace pace;
    int written = 0;
    int64_t last = -1000;
    for (int pass = 0; pass < 300; ++pass) {
        const int64_t now = pass * 100 / 3;
        const page_picture picture = prompt(600000 - static_cast<int32_t>(now));
        if (!pace.due(picture, now)) continue;
        EXPECT_GE(now - last, picture_pace::countdown_ms) << "pass " << pass;
        pace.written(picture, now);
        last = now;
        ++written;
    }
    EXPECT_EQ(written, 100);
}

TEST(picture_pace, a_key_goes_at_once_and_a_held_countdown_when_it_is_due) {
    picture_pace pace;
    EXPECT_TRUE(pace.due(prompt(600000), 0)) << "the first picture";
    pace.written(prompt(600000), 0);
    EXPECT_FALSE(pace.due(prompt(599990), 10)) << "the countdown alone, right after";
    EXPECT_TRUE(pace.due(prompt(599989, "L"), 11)) << "an echo, right after";
    pace.written(prompt(599989, "L"), 11);
    EXPECT_FALSE(pace.due(prompt(599950, "L"), 50)) << "the pace runs from the echo";
    EXPECT_EQ(pace.next_due_ms(), 111);
    EXPECT_TRUE(pace.due(prompt(599950, "L"), 111)) << "the held countdown, once due";
    EXPECT_TRUE(pace.due(prompt(599950, "LO"), 60)) << "another key, before that";
}

} // namespace
} // namespace gh
