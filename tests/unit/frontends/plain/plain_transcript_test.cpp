// The plain front-end's output as blocks: one empty line between, a question left open, and the
// open line closed when nothing else closed it.
#include <gtest/gtest.h>

#include "runtime/frontends/plain/plain_transcript.h"

namespace gh {
namespace {

TEST(plain_transcript, blocks_with_one_empty_line_between_and_a_question_left_open) {
    const struct {
        const char* name;
        bool echoed; // the player's lines come from a terminal that echoes them
        std::string expected;
    } cases[] = {
        {"from a pipe: the question's line is closed before what follows", false,
         "Intro\n\nRoom\n\nTime left: 10 minutes.\n> \n\nExits\n\n> \n"},
        {"from a terminal: its echo closed the line, an empty line is the one between", true,
         "Intro\n\nRoom\n\nTime left: 10 minutes.\n> look\n\nExits\n\n> \n"},
    };
    for (const auto& c : cases) {
        plain_transcript t;
        std::string out = t.block({}, "");
        out += t.block({"Intro"});
        t.line_read(c.echoed, true);
        if (c.echoed) out += "\n"; // what the terminal shows of the player's empty line
        out += t.block({"Room"});
        out += t.block({time_left_line("10 minutes")}, "> ");
        EXPECT_TRUE(t.line_open());
        t.line_read(c.echoed, false);
        if (c.echoed) out += "look\n"; // the player's line, as the terminal echoes it
        out += t.block({"Exits"});
        out += t.block({}, "> ");
        out += t.close();
        EXPECT_FALSE(t.line_open());
        EXPECT_EQ(t.close(), "");
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

} // namespace
} // namespace gh
