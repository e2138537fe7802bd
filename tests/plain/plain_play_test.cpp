// The game as plain lines, the real program through pipes: whole transcripts of scripted games,
// the time-out, the end of the input wherever it comes, boxes, signals, files and locales, and
// what a screen reader needs of every output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/texts.h"
#include "tests/support/pipe_harness.h"

namespace gh::testing {
namespace {

const std::string game = GH_GAME_PROGRAM;
const std::string programs = GH_E2E_PROGRAM_DIR;
const std::vector<std::string> utf8 = {"LC_ALL=C.UTF-8"};
const std::string closing_prompt = "Press any key to continue";

std::string file_text(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The time left changes from run to run.
std::string with_times_masked(const std::string& output) {
    static const std::regex time_left("Time left: [^\n]*\\.\n");
    return std::regex_replace(output, time_left, "Time left: <time>.\n");
}

// What a screen reader needs of the output: no control character but the line end; between
// two prompts (one screen and the screens its answer brings) no line twice; the countdown never
// as it runs, and the time left only right before a prompt. Empty when all holds.
std::string unreadable(const std::string& output) {
    std::string faults;
    for (const char c : output)
        if ((static_cast<unsigned char>(c) < 32 && c != '\n') || c == 127)
            faults += "a control character " + std::to_string(static_cast<int>(c)) + "; ";
    static const std::regex countdown(" *\\d{1,3}:\\d+(\\.\\d+)?");
    const std::vector<std::string> lines = lines_of(output);
    std::vector<std::string> since_prompt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (std::regex_match(line, countdown)) faults += "the countdown: " + line + "; ";
        if (line.rfind("Time left: ", 0) == 0 && (i + 1 == lines.size() || lines[i + 1] != "> "))
            faults += "the time left without a prompt; ";
        if (line == "> ") {
            since_prompt.clear();
            continue;
        }
        if (line.empty()) continue;
        if (std::find(since_prompt.begin(), since_prompt.end(), line) != since_prompt.end())
            faults += "printed twice: " + line + "; ";
        since_prompt.push_back(line);
    }
    return faults;
}

struct scripted_game {
    const char* name; // the transcript's file in tests/plain/transcripts
    const char* input;
};

// The good ending's way to the crypt, from the entrance.
#define TO_THE_CRYPT "w\nw\ns\ns\ns\ne\ne\n"

TEST(plain_game, both_endings_and_quit_played_from_a_script_print_their_whole_transcripts) {
    const scripted_game games[] = {
        {"good_ending", "\n" TO_THE_CRYPT "take statue\nreturn statue\n\n"},
        {"bad_ending", "\n" TO_THE_CRYPT "take statue\nw\nw\nn\nn\nn\ne\ne\nleave crypt\n\n"},
        // Every screen that waits for a key; an empty line at the prompt asks the time.
        {"quit", "\nlook\n\n\ninventory\n\nexamine map\n\nread map\n\nhelp\n\nxyzzy\nquit\n\n"},
    };
    for (const scripted_game& g : games) {
        SCOPED_TRACE(g.name);
        const piped_run run = run_piped({game, "--plain"}, g.input, utf8);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(with_times_masked(run.output),
                  file_text(std::string(GH_PLAIN_TRANSCRIPTS) + "/" + g.name + ".txt"));
        EXPECT_EQ(unreadable(run.output), "");
    }
}

TEST(plain_game, the_time_out_is_printed_when_it_comes_while_the_player_types_nothing) {
    piped_program program({"faketime", "-f", "+0 x20", game, "--plain"}, utf8);
    ASSERT_EQ(program.error(), "");
    program.type("\n");
    ASSERT_TRUE(program.wait_for_output("> "));
    const std::size_t at_prompt = program.output().size();
    ASSERT_TRUE(program.wait_for_output(closing_prompt, at_prompt, 300s)) << program.output();
    // The prompt's line closed, one empty line, the ending.
    EXPECT_EQ(program.output().substr(at_prompt),
              "\n\n" + std::string(texts::time_out) + "\n\n" + closing_prompt + "\n");
    program.type("\n");
    EXPECT_EQ(program.wait_for_exit(), 0);
    EXPECT_EQ(unreadable(program.output()), "");
}

TEST(plain_game, nothing_is_written_while_the_prompt_waits) {
    // Twenty times the clock: a second here is twenty of the countdown.
    piped_program program({"faketime", "-f", "+0 x20", game, "--plain"}, utf8);
    program.type("\n");
    ASSERT_TRUE(program.wait_for_output("> "));
    const std::size_t at_prompt = program.output().size();
    EXPECT_FALSE(program.wait_for_output("\n", at_prompt, 1500ms)) << program.output();
    EXPECT_EQ(program.output().size(), at_prompt);
    program.close_input();
    EXPECT_EQ(program.wait_for_exit(), 0);
}

TEST(plain_game, the_end_of_the_input_ends_the_game_in_order_wherever_it_comes) {
    const std::string intro_end = std::string(texts::introduction[3]) + "\n";
    const struct {
        const char* name;
        const char* input;
        std::string wait_for; // the input ends once this is printed ("": with the input)
        std::string output_ends_with;
    } cases[] = {
        {"at the introduction", "", "", intro_end},
        {"at the introduction, while it waits", "", intro_end, intro_end},
        {"at the prompt", "\n", "", "Time left: <time>.\n> \n"},
        {"at the prompt, while it waits", "\n", "> ", "Time left: <time>.\n> \n"},
        {"in the middle of HELP", "\nhelp\n", "", "\nPRESS ANY KEY...\n"},
        {"in the middle of HELP, while it waits", "\nhelp\n", "PRESS ANY KEY", "KEY...\n"},
        {"at the exits", "\nlook\n", "", "WEST\n\nPRESS ANY KEY...\n"},
        {"at the closing prompt", "\nquit\n", "", "\n\n" + closing_prompt + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        piped_program program({game, "--plain"}, utf8);
        program.type(c.input);
        if (!c.wait_for.empty()) {
            ASSERT_TRUE(program.wait_for_output(c.wait_for));
        }
        program.close_input();
        EXPECT_EQ(program.wait_for_exit(), 0);
        const std::string output = with_times_masked(program.output());
        ASSERT_GE(output.size(), c.output_ends_with.size()) << output;
        EXPECT_EQ(output.substr(output.size() - c.output_ends_with.size()), c.output_ends_with)
            << output;
        EXPECT_EQ(unreadable(program.output()), "");
    }
}

TEST(plain_game, the_termination_signals_end_it_in_order_with_the_shells_status) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        piped_program program({game, "--plain"}, utf8);
        program.type("\n");
        ASSERT_TRUE(program.wait_for_output("> "));
        kill(program.pid(), signal);
        EXPECT_EQ(program.wait_for_exit(), 128 + signal);
        EXPECT_EQ(program.output().substr(program.output().size() - 3), "> \n")
            << "the prompt's line is closed";
    }
}

TEST(plain_game, a_box_is_printed_with_its_choices_and_answered_with_a_line) {
    const std::string error_box = programs + "/e2e_error_box";
    const std::string box = "Unhandled Error #5\nLine:7\nIllegal function call\nContinue?\n(y/n) ";
    const struct {
        const char* name;
        const char* input;
        std::string output;
    } cases[] = {
        {"yes goes on", "y\n", "before the error\n\n" + box + "\n\ncontinued after the error\n"},
        {"Enter is yes", "\n", "before the error\n\n" + box + "\n\ncontinued after the error\n"},
        {"no ends the program", "no\n", "before the error\n\n" + box + "\n"},
        {"another word asks again", "maybe\nY\n",
         "before the error\n\n" + box + "\n\n(y/n) \n\ncontinued after the error\n"},
        {"the end of the input is no", "", "before the error\n\n" + box + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        piped_program program({error_box, "--plain"}, utf8);
        program.type(c.input);
        program.close_input();
        EXPECT_EQ(program.wait_for_exit(), 0);
        EXPECT_EQ(program.output(), c.output);
        // Standard error is another file here: the box is written there too, once.
        EXPECT_EQ(program.error_output(),
                  "Unhandled Error #5: Line:7 Illegal function call Continue?\n");
    }

    // Standard error where the output goes: the box in the output alone, once.
    const piped_run together =
        run_piped({"sh", "-c", "exec \"$0\" --plain 2>&1", error_box}, "y\n", utf8);
    EXPECT_EQ(together.output, "before the error\n\n" + box + "\n\ncontinued after the error\n");

    piped_program critical({programs + "/e2e_critical_error", "--plain"}, utf8);
    ASSERT_TRUE(critical.wait_for_output("(Enter) "));
    critical.type("\n");
    EXPECT_EQ(critical.wait_for_exit(), 0);
    EXPECT_EQ(critical.output(),
              "Critical Error #300\nLine:12\nMemory region out of range\n(Enter) \n");
}

TEST(plain_game, a_file_and_a_locale_without_utf8_get_ascii_only) {
    const std::string directory =
        std::filesystem::temp_directory_path() / "gravenhold-plain-XXXXXX";
    std::vector<char> name(directory.begin(), directory.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    const std::string dir = name.data();

    // The whole quit game into a file, in the C locale: the same transcript.
    const piped_run run =
        run_piped({"sh", "-c", "exec \"$0\" --plain >\"$1\"", game, dir + "/transcript.txt"},
                  "\nlook\n\n\ninventory\n\nexamine map\n\nread map\n\nhelp\n\nxyzzy\nquit\n\n",
                  {"LC_ALL=C"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    const std::string transcript = file_text(dir + "/transcript.txt");
    EXPECT_EQ(with_times_masked(transcript),
              file_text(std::string(GH_PLAIN_TRANSCRIPTS) + "/quit.txt"));

    // Every character of code page 437 on one page, without UTF-8 and with it.
    const std::string show_screen = programs + "/e2e_show_screen";
    const piped_run ascii = run_piped({show_screen, dir + "/cells", "--plain"}, "", {"LC_ALL=C"});
    EXPECT_EQ(ascii.status, 0);
    for (const char c : ascii.output)
        ASSERT_TRUE(c == '\n' || (c >= 32 && c < 127)) << static_cast<int>(c) << ascii.output;
    EXPECT_NE(ascii.output.find("|++++++|+++++++++-+++++"), std::string::npos) << ascii.output;
    EXPECT_NE(ascii.output.find("The quick brown fox"), std::string::npos);
    const piped_run unicode = run_piped({show_screen, dir + "/cells", "--plain"}, "", utf8);
    EXPECT_EQ(unicode.status, 0);
    EXPECT_NE(unicode.output.find("│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼"), std::string::npos) << unicode.output;
    EXPECT_NE(unicode.output.find("☺☻♥♦"), std::string::npos);
    EXPECT_EQ(unreadable(ascii.output), "");
    EXPECT_EQ(unreadable(unicode.output), "");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace gh::testing
