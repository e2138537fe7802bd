// The game played in a real terminal (tmux): the screens as text, keys as a terminal sends
// them, every way out giving the terminal back as it was.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "game/texts.h"
#include "tests/support/tmux_harness.h"

namespace gh::testing {
namespace {

const std::string closing_prompt = "Press any key to continue";

std::string screen_text(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& r : rows)
        text += r + "\n";
    return text;
}

// The countdown on row 2, as shown ("" when there is none).
std::string countdown_of(const std::vector<std::string>& rows) {
    if (rows.size() < 2) return "";
    static const std::regex countdown(" {30,36}\\d{1,2}:[\\d.]+");
    return std::regex_match(rows[1], countdown) ? rows[1] : "";
}

int moves_of(const std::vector<std::string>& rows) {
    for (const std::string& r : rows)
        if (r.rfind("Moves: ", 0) == 0) return std::atoi(r.c_str() + 7);
    return -1;
}

class terminal_game : public ::testing::Test {
  protected:
    void start(std::vector<std::string> command, int columns = 80, int rows = 25,
               std::vector<std::pair<std::string, std::string>> environment = {}) {
        term = std::make_unique<tmux_terminal>(std::move(command), columns, rows, environment);
        ASSERT_EQ(term->error(), "");
    }
    void start_game(std::vector<std::string> options = {}) {
        options.insert(options.begin(), GH_GAME_PROGRAM);
        start(options);
    }
    void TearDown() override {
        if (HasFailure() && term) std::cerr << "screen:\n" << screen_text(term->rows());
    }

    void expect_intro() {
        ASSERT_TRUE(term->wait_for_row(6, std::string(texts::introduction[3])))
            << screen_text(term->rows());
        for (int r = 3; r <= 5; ++r)
            EXPECT_EQ(term->row(r), texts::introduction[static_cast<std::size_t>(r - 3)]);
    }

    // Waits until the prompt is running its passes: the turn screen with this many moves and
    // a countdown that changes.
    void wait_for_prompt(int moves) {
        std::string first;
        ASSERT_TRUE(term->wait_until([&](const std::vector<std::string>& rows) {
            return moves_of(rows) == moves && !(first = countdown_of(rows)).empty();
        })) << "moves "
            << moves;
        ASSERT_TRUE(term->wait_until([&](const std::vector<std::string>& rows) {
            const std::string now = countdown_of(rows);
            return !now.empty() && now != first;
        })) << "the countdown does not run";
    }

    // Types a command at the prompt, sees its echo, and enters it.
    void enter(const std::string& command, int moves_before) {
        wait_for_prompt(moves_before);
        term->type(command);
        std::string echo = "> " + command;
        for (char& c : echo)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ASSERT_TRUE(term->wait_for_text(echo)) << command;
        term->keys({"Enter"});
    }

    void expect_clean_end(int status = 0) {
        const std::optional<int> code = term->wait_for_exit();
        ASSERT_TRUE(code.has_value()) << "the program did not end";
        EXPECT_EQ(*code, status);
        EXPECT_EQ(term->modes_not_restored(), "");
    }

    // The terminal's own cursor: "x y" (0-based) when shown, "hidden" when not.
    std::string terminal_cursor() const {
        if (term->pane("#{cursor_flag}") != "1") return "hidden";
        return term->pane("#{cursor_x} #{cursor_y}");
    }

    // Walks the moves from the entrance, one command each, starting at this many moves.
    int walk(const std::vector<std::string>& commands, int moves) {
        for (const std::string& c : commands)
            enter(c, moves++);
        return moves;
    }

    std::unique_ptr<tmux_terminal> term;
};

TEST_F(terminal_game, introduction_key_countdown_echo_look_and_ctrl_c) {
    start_game(); // no option and no X display: the terminal
    expect_intro();
    // Green on black: the 256-colour terminal's nearest colours.
    EXPECT_NE(term->rows_with_attributes().find("\033[38;5;34m"), std::string::npos)
        << term->rows_with_attributes();
    term->type("x");
    wait_for_prompt(0);
    const std::vector<std::string> rows = term->rows();
    EXPECT_EQ(rows[2], texts::title);
    EXPECT_EQ(rows[15], texts::rooms[0][0]);
    EXPECT_EQ(rows[17], ">");

    term->type("lok");
    ASSERT_TRUE(term->wait_for_row(18, "> LOK"));
    term->keys({"BSpace", "BSpace"});
    ASSERT_TRUE(term->wait_for_row(18, "> L"));
    term->type("ook");
    ASSERT_TRUE(term->wait_for_row(18, "> LOOK"));
    term->keys({"Enter"});
    ASSERT_TRUE(term->wait_for_text(std::string(texts::press_any_key)));
    EXPECT_EQ(term->row(1), "NORTH, SOUTH, EAST, OR WEST");
    term->type("x");
    wait_for_prompt(1);

    term->keys({"C-c"});
    expect_clean_end();
    EXPECT_EQ(screen_text(term->rows()).find(closing_prompt), std::string::npos);
}

// The harness clears COLORTERM, so every other test runs on the 256-colour path.
TEST_F(terminal_game, a_truecolor_terminal_gets_24_bit_colours) {
    start({GH_GAME_PROGRAM}, 80, 25, {{"COLORTERM", "truecolor"}});
    expect_intro();
    const std::string screen = term->rows_with_attributes();
    EXPECT_NE(screen.find("38;2;0;170;0"), std::string::npos) << screen; // green, exactly
    EXPECT_EQ(screen.find("38;5;"), std::string::npos) << screen;
    term->keys({"C-c"});
    expect_clean_end();
}

TEST_F(terminal_game, the_statue_returned_to_the_crypt) {
    start_game({"--terminal"});
    expect_intro();
    term->type(" ");
    int moves = walk({"w", "w", "s", "s", "s", "e", "e"}, 0);
    ASSERT_TRUE(term->wait_for_text(std::string(texts::statue_on_crypt)));
    moves = walk({"take statue"}, moves);
    enter("return statue", moves);
    ASSERT_TRUE(term->wait_for_row(25, closing_prompt)) << screen_text(term->rows());
    EXPECT_EQ(term->row(1), texts::good_ending[0]);
    EXPECT_EQ(term->row(5), texts::thanks);
    term->type("x");
    expect_clean_end();
}

TEST_F(terminal_game, the_statue_carried_out_of_the_entrance) {
    start_game();
    expect_intro();
    term->type(" ");
    const int moves = walk(
        {"w", "w", "s", "s", "s", "e", "e", "take statue", "w", "w", "n", "n", "n", "e", "e"}, 0);
    wait_for_prompt(moves);
    ASSERT_EQ(term->row(16), texts::rooms[0][0]);
    enter("leave crypt", moves);
    ASSERT_TRUE(term->wait_for_row(25, closing_prompt)) << screen_text(term->rows());
    EXPECT_EQ(term->row(1), texts::bad_ending[0]);
    term->keys({"Enter"});
    expect_clean_end();
}

TEST_F(terminal_game, ctrl_c_ends_at_once_without_the_closing_prompt) {
    start_game();
    expect_intro();
    term->keys({"C-c"});
    expect_clean_end();
}

TEST_F(terminal_game, a_small_terminal_names_80_by_24_and_takes_no_keys_until_it_is_resized) {
    start({GH_GAME_PROGRAM}, 79, 30);
    ASSERT_TRUE(term->wait_for_text("80 x 24"));
    const std::vector<std::string> rows = term->rows();
    EXPECT_EQ(rows[0], "Gravenhold needs 80 x 24; this terminal is 79 x 30. Ctrl+C leaves.");
    for (std::size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], "") << "row " << r + 1;
    term->type("x"); // would start the game and its clock
    std::this_thread::sleep_for(200ms);
    term->resize(80, 25);
    expect_intro();
    EXPECT_FALSE(term->wait_for_text("Moves:", 500ms)) << "a key reached the game";
    EXPECT_EQ(term->row(1), "");
    term->resize(60, 20);
    ASSERT_TRUE(term->wait_for_text("Needs 80 x 24; this is 60 x 20. Ctrl+C leaves."));
    term->keys({"C-c"}); // the way out the line names
    expect_clean_end();
}

TEST_F(terminal_game, at_80_by_24_a_blank_row_is_left_out_and_the_cursor_is_where_one_types) {
    start({GH_GAME_PROGRAM}, 80, 24);
    expect_intro(); // the last row, blank, is the one left out
    EXPECT_EQ(terminal_cursor(), "hidden") << "the introduction takes no typing";
    term->type("x");
    ASSERT_TRUE(term->wait_until([](const std::vector<std::string>& rows) {
        return rows.size() == 24 && moves_of(rows) == 0 && !countdown_of(rows).empty();
    })) << screen_text(term->rows());
    EXPECT_EQ(term->row(3), texts::title);
    EXPECT_EQ(term->row(18), ">");
    EXPECT_EQ(terminal_cursor(), "2 17");
    term->type("look");
    ASSERT_TRUE(term->wait_for_row(18, "> LOOK"));
    // The countdown goes on being written; the cursor stays after the typed text.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(terminal_cursor(), "6 17");
        std::this_thread::sleep_for(50ms);
    }
    term->keys({"Enter"});
    ASSERT_TRUE(term->wait_for_text(std::string(texts::press_any_key)));
    EXPECT_EQ(terminal_cursor(), "hidden");
    term->keys({"C-c"});
    expect_clean_end();
}

// One row short: the endings' blank rows go, never a line of text nor the closing prompt.
TEST_F(terminal_game, at_80_by_24_both_endings_show_every_line_and_the_closing_prompt) {
    const std::vector<std::string> to_crypt = {"w", "w", "s", "s", "s", "e", "e", "take statue"};
    const std::vector<std::string> out_again = {"w", "w", "n", "n", "n", "e", "e"};
    for (const bool good : {true, false}) {
        SCOPED_TRACE(good ? "good ending" : "bad ending");
        start({GH_GAME_PROGRAM}, 80, 24);
        ASSERT_TRUE(term->wait_for_text(std::string(texts::introduction[3])));
        term->type(" ");
        int moves = walk(to_crypt, 0);
        if (!good) moves = walk(out_again, moves);
        enter(good ? "return statue" : "leave crypt", moves);
        ASSERT_TRUE(term->wait_for_row(24, closing_prompt)) << screen_text(term->rows());
        const std::string screen = screen_text(term->rows());
        if (good) {
            for (const auto line : texts::good_ending)
                EXPECT_NE(screen.find(std::string(line)), std::string::npos) << line;
        } else {
            for (const auto line : texts::bad_ending)
                EXPECT_NE(screen.find(std::string(line)), std::string::npos) << line;
        }
        EXPECT_NE(screen.find(std::string(texts::thanks)), std::string::npos);
        term->type("x");
        expect_clean_end();
        if (HasFailure()) return;
    }
}

TEST_F(terminal_game, sequences_the_entry_does_not_name_are_keys_or_nothing_never_letters) {
    for (const char* type : {"screen", "tmux-256color", "xterm-256color"}) {
        SCOPED_TRACE(type);
        start({GH_GAME_PROGRAM}, 80, 25, {{"TERM", type}});
        expect_intro();
        term->type("x");
        wait_for_prompt(0);
        term->type("ab");
        term->keys({"C-Left", "S-F3", "M-Left", "C-S-Up", "S-Home", "KP1", "KP5", "F12"});
        term->type("c");
        ASSERT_TRUE(term->wait_for_row(18, "> ABC")) << screen_text(term->rows());
        term->keys({"KPEnter"}); // keypad Enter enters the command
        ASSERT_TRUE(term->wait_until([](const std::vector<std::string>& rows) {
            return moves_of(rows) == 1;
        })) << screen_text(term->rows());
        term->keys({"C-c"});
        expect_clean_end();
        if (HasFailure()) return;
    }
}

// Bytes that are no UTF-8 (a Latin-1 terminal's é, a lone continuation byte, a cut character,
// 0xFF) are one key each that types nothing; what comes after them is read.
TEST_F(terminal_game, bytes_that_are_no_utf8_lose_nothing_after_them) {
    start({GH_GAME_PROGRAM}, 80, 25, {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});
    expect_intro();
    term->type("x");
    wait_for_prompt(0);
    term->bytes("ab\xff"
                "cd\x80"
                "e\xc3"
                "f\xe9"
                "g\xe2\x82"
                "h");
    ASSERT_TRUE(term->wait_for_row(18, "> ABCDEFGH")) << screen_text(term->rows());
    term->keys({"C-c"});
    expect_clean_end();
}

// Mouse reports, which a terminal sends when another program left reporting on, are read whole
// and dropped, in both forms; the game switches reporting off as it starts.
TEST_F(terminal_game, mouse_reports_are_no_keys_and_reporting_is_switched_off) {
    for (const char* type : {"tmux-256color", "xterm-256color"}) {
        SCOPED_TRACE(type);
        start({"sh", "-c", "printf '\\033[?1000h\\033[?1006h'; exec \"$0\"", GH_GAME_PROGRAM}, 80,
              25, {{"TERM", type}});
        expect_intro();
        EXPECT_EQ(term->pane("#{mouse_any_flag}#{mouse_standard_flag}#{mouse_sgr_flag}"), "000");
        term->type("x");
        wait_for_prompt(0);
        term->type("a");
        term->bytes("\033[M !!");     // a press at the top left, the oldest form
        term->bytes("\033[<0;12;7M"); // and the SGR form
        term->bytes("\033[<0;12;7m"
                    "b"); // its release, a letter behind it
        ASSERT_TRUE(term->wait_for_row(18, "> AB")) << screen_text(term->rows());
        term->keys({"C-c"});
        expect_clean_end();
        if (HasFailure()) return;
    }
}

TEST_F(terminal_game, ctrl_l_repaints_a_damaged_screen_and_is_no_key) {
    start_game();
    expect_intro();
    const std::string tty = term->pane("#{pane_tty}");
    {
        std::ofstream other_writer(tty); // a background job or a wall message
        other_writer << "\033[10;1HA MESSAGE FROM ELSEWHERE";
    }
    ASSERT_TRUE(term->wait_for_text("A MESSAGE FROM ELSEWHERE"));
    term->keys({"C-l"});
    ASSERT_TRUE(term->wait_until([](const std::vector<std::string>& rows) {
        return screen_text(rows).find("ELSEWHERE") == std::string::npos;
    })) << screen_text(term->rows());
    expect_intro();
    EXPECT_FALSE(term->wait_for_text("Moves:", 500ms)) << "Ctrl+L reached the game";
    term->keys({"C-c"});
    expect_clean_end();
}

TEST_F(terminal_game, an_unknown_terminal_type_plays_with_xterms_sequences_and_dumb_is_refused) {
    start({GH_GAME_PROGRAM}, 80, 25, {{"TERM", "no-such-term"}});
    expect_intro();
    term->keys({"C-c"});
    expect_clean_end();
    EXPECT_TRUE(term->wait_for_text(
        "Gravenhold does not know the terminal type \"no-such-term\"; it uses xterm's."));

    start({GH_GAME_PROGRAM}, 80, 25, {{"TERM", "dumb"}});
    ASSERT_EQ(term->wait_for_exit(), 1);
    EXPECT_TRUE(term->wait_for_text("Gravenhold cannot play in this terminal (TERM=\"dumb\")"));
    EXPECT_EQ(term->modes_not_restored(), "");
}

// The page in the middle, black all around it as in the window: written as black blanks where
// the entry has no bce (tmux's types), erased in black where it has (xterm's). A resize
// centres it again.
TEST_F(terminal_game, a_larger_terminal_shows_the_page_centred_on_black) {
    for (const std::string type : {"tmux-256color", "xterm-256color"}) {
        start({GH_GAME_PROGRAM}, 100, 30, {{"TERM", type}});
        for (const auto& [columns, rows] : {std::pair{100, 30}, {121, 40}}) {
            const int left = (columns - 80) / 2;
            const int top = (rows - 25) / 2;
            if (columns != 100) term->resize(columns, rows);
            const std::string margin(static_cast<std::size_t>(left), ' ');
            ASSERT_TRUE(term->wait_for_row(top + 6, margin + std::string(texts::introduction[3])))
                << type << " " << columns << " x " << rows << "\n"
                << screen_text(term->rows());
            for (int r = 3; r <= 5; ++r)
                EXPECT_EQ(term->row(top + r),
                          margin +
                              std::string(texts::introduction[static_cast<std::size_t>(r - 3)]));
            const std::vector<std::vector<screen_cell>> cells = term->cells();
            ASSERT_EQ(cells.size(), static_cast<std::size_t>(rows)) << type;
            int left_margin = 0; // its black cells beside the page
            for (std::size_t y = 0; y < cells.size(); ++y) {
                // Erased in a colour, a row or its end has no cells to show; written, every cell.
                if (type == "tmux-256color") {
                    EXPECT_EQ(cells[y].size(), static_cast<std::size_t>(columns))
                        << "row " << y + 1;
                }
                for (std::size_t x = 0; x < cells[y].size(); ++x) {
                    if (!black_background(cells[y][x])) {
                        ADD_FAILURE() << type << ": row " << y + 1 << ", column " << x + 1
                                      << " has the background \"" << cells[y][x].background << '"';
                        break;
                    }
                    const int row = static_cast<int>(y);
                    if (static_cast<int>(x) < left && row >= top && row < top + 25) ++left_margin;
                }
            }
            EXPECT_EQ(left_margin, left * 25) << type;
        }
        term->keys({"C-c"});
        expect_clean_end();
        if (HasFailure()) return;
    }
}

// Each terminal type gets what its entry offers: colours where it names them (vt100 and vt220
// have none) and the cursor hidden where it can be (a vt100's cannot).
TEST_F(terminal_game, a_terminal_type_gets_only_the_colours_and_cursor_its_entry_offers) {
    const struct {
        const char* type;
        bool colours;
        bool cursor_hides;
    } types[] = {
        {"vt100", false, false},
        {"vt220", false, true},
        {"screen", true, true},
        {"xterm-256color", true, true},
    };
    for (const auto& t : types) {
        start({GH_GAME_PROGRAM}, 80, 25, {{"TERM", t.type}});
        expect_intro();
        int coloured = 0;
        for (const std::vector<screen_cell>& row : term->cells())
            for (const screen_cell& cell : row)
                if (!cell.foreground.empty() || !cell.background.empty()) ++coloured;
        EXPECT_EQ(coloured > 0, t.colours) << t.type << "\n" << term->rows_with_attributes();
        // The introduction takes no typing: the cursor hidden, or out of the text's way.
        EXPECT_EQ(terminal_cursor(), t.cursor_hides ? "hidden" : "79 24") << t.type;
        term->type("x");
        wait_for_prompt(0);
        term->type("look");
        ASSERT_TRUE(term->wait_for_row(18, "> LOOK")) << t.type;
        EXPECT_EQ(terminal_cursor(), "6 17") << t.type;
        term->keys({"C-c"});
        expect_clean_end();
        if (HasFailure()) FAIL() << t.type;
    }
}

TEST_F(terminal_game, hang_up_and_terminate_signals_end_in_order_with_the_shells_status) {
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        start_game();
        expect_intro();
        ASSERT_GT(term->program_pid(), 0);
        kill(term->program_pid(), signal);
        expect_clean_end(128 + signal);
        if (HasFailure()) FAIL() << "signal " << signal;
    }
}

TEST_F(terminal_game, a_crash_gives_the_terminal_back_and_dies_of_its_signal) {
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGQUIT}) {
        start_game();
        expect_intro();
        term->type("x");
        wait_for_prompt(0); // the cursor shown, the countdown being written
        ASSERT_GT(term->program_pid(), 0);
        kill(term->program_pid(), signal);
        expect_clean_end(128 + signal); // as the shell reports a death by the signal
        if (HasFailure()) FAIL() << "signal " << signal;
    }
}

// Ctrl+Z and fg from an interactive shell, which gives the game a job of its own.
TEST_F(terminal_game, ctrl_z_gives_the_terminal_to_the_shell_and_fg_draws_the_screen_again) {
    char directory[] = "/tmp/gravenhold-job-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string dir = directory;
    start({"bash", "--norc", "--noprofile", "-i"}, 80, 25, {{"PS1", "shell$ "}, {"HISTFILE", ""}});
    ASSERT_TRUE(term->wait_for_text("shell$"));
    term->type("stty -g >" + dir + "/before; " + GH_GAME_PROGRAM);
    term->keys({"Enter"});
    expect_intro();
    term->type("x");
    wait_for_prompt(0);
    term->type("lo");
    ASSERT_TRUE(term->wait_for_row(18, "> LO"));

    term->keys({"C-z"});
    ASSERT_TRUE(term->wait_for_text("Stopped")) << screen_text(term->rows());
    EXPECT_EQ(term->pane("#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}"),
              "0 1 0 0");
    term->type("stty -g >" + dir + "/stopped; clear; fg");
    term->keys({"Enter"});
    // The whole screen again, not only what changes next; the typed text kept.
    ASSERT_TRUE(term->wait_for_row(18, "> LO")) << screen_text(term->rows());
    EXPECT_EQ(term->row(3), texts::title);
    EXPECT_EQ(term->row(16), texts::rooms[0][0]);
    term->type("ok");
    ASSERT_TRUE(term->wait_for_row(18, "> LOOK"));
    term->keys({"C-c"});
    ASSERT_TRUE(term->wait_for_text("shell$")) << screen_text(term->rows());
    term->type("echo status $?; stty -g >" + dir + "/after");
    term->keys({"Enter"});
    EXPECT_TRUE(term->wait_for_text("status 0")) << "Ctrl+C ends with 0";
    term->type("exit");
    term->keys({"Enter"});
    ASSERT_EQ(term->wait_for_exit(), 0);
    EXPECT_EQ(term->modes_not_restored(), "");
    auto file = [&](const std::string& name) {
        std::ifstream in(dir + "/" + name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_FALSE(file("before").empty());
    EXPECT_EQ(file("stopped"), file("before")) << "the shell got the terminal's modes back";
    EXPECT_EQ(file("after"), file("before"));
    std::filesystem::remove_all(dir);
}

// A stopped game continued without the terminal (bg, kill -CONT) cannot take it back: it ends
// as on a hang-up rather than stopping again on SIGTTOU, which no one would ever continue once
// the shell has gone.
TEST_F(terminal_game, a_stopped_game_continued_in_the_background_ends_as_on_a_hang_up) {
    for (const std::string continue_command : {"bg", "kill -CONT %1"}) {
        start({"bash", "--norc", "--noprofile", "-i"}, 80, 25,
              {{"PS1", "shell$ "}, {"HISTFILE", ""}});
        ASSERT_TRUE(term->wait_for_text("shell$"));
        term->type(GH_GAME_PROGRAM);
        term->keys({"Enter"});
        expect_intro();
        term->keys({"C-z"});
        ASSERT_TRUE(term->wait_for_text("Stopped")) << screen_text(term->rows());
        // wait also returns when the job stops again (status 128 + SIGTTOU).
        term->type("clear; " + continue_command + "; wait %1; echo status $?");
        term->keys({"Enter"});
        ASSERT_TRUE(term->wait_for_text("status " + std::to_string(128 + SIGHUP)))
            << continue_command << "\n"
            << screen_text(term->rows());
        term->type("exit");
        term->keys({"Enter"});
        ASSERT_EQ(term->wait_for_exit(), 0) << continue_command << ": no stopped job is left";
    }
}

// A terminal the game cannot open anew (another user's, after su; here the test seam): it
// writes through the shell's own description, which must not block while the game plays (or
// a terminal that stops reading holds the game for ever) and must be blocking again for the
// shell's next program.
TEST_F(terminal_game, a_terminal_shared_with_the_shell_is_non_blocking_only_while_played) {
    const std::string script = std::string(GH_GAME_PROGRAM) + "; grep '^flags' /proc/self/fdinfo/1";
    start({"sh", "-c", script}, 80, 25, {{"GH_TEST_SHARED_TERMINAL", "1"}});
    expect_intro();
    // The shell's descriptor of the terminal, while the game has it.
    auto flags_of = [](const std::string& fdinfo_text) -> std::optional<unsigned long> {
        const std::size_t at = fdinfo_text.find("flags:");
        if (at == std::string::npos) return std::nullopt;
        return std::stoul(fdinfo_text.substr(at + 6), nullptr, 8);
    };
    std::ifstream fdinfo("/proc/" + std::to_string(term->program_pid()) + "/fdinfo/1");
    const std::optional<unsigned long> playing = flags_of(
        std::string((std::istreambuf_iterator<char>(fdinfo)), std::istreambuf_iterator<char>()));
    ASSERT_TRUE(playing.has_value());
    EXPECT_NE(*playing & O_NONBLOCK, 0u) << "while played: " << std::oct << *playing;
    term->keys({"C-c"});
    std::optional<unsigned long> after;
    ASSERT_TRUE(term->wait_until([&](const std::vector<std::string>& rows) {
        for (const std::string& r : rows)
            if (!after) after = flags_of(r);
        return after.has_value();
    })) << screen_text(term->rows());
    EXPECT_EQ(*after & O_NONBLOCK, 0u) << "given back: " << std::oct << *after;
    expect_clean_end();
}

// What the player types right after the key that ends the game is the shell's: the game reads
// nothing after that key and gives the terminal back at once.
TEST_F(terminal_game, typing_right_after_the_last_key_reaches_the_shell) {
    start({"bash", "--norc", "--noprofile", "-i"}, 80, 25, {{"PS1", "shell$ "}, {"HISTFILE", ""}});
    ASSERT_TRUE(term->wait_for_text("shell$"));
    term->type(GH_GAME_PROGRAM);
    term->keys({"Enter"});
    expect_intro();
    term->type(" ");
    enter("quit", 0);
    ASSERT_TRUE(term->wait_for_row(25, closing_prompt)) << screen_text(term->rows());
    term->type("x");
    term->type("echo typed-ahead-OK");
    term->keys({"Enter"});
    EXPECT_TRUE(term->wait_until([](const std::vector<std::string>& rows) {
        return std::find(rows.begin(), rows.end(), "typed-ahead-OK") != rows.end();
    })) << screen_text(term->rows());
    term->type("exit");
    term->keys({"Enter"});
    ASSERT_EQ(term->wait_for_exit(), 0);
}

TEST_F(terminal_game, the_terminal_going_away_ends_the_program) {
    start_game();
    expect_intro();
    const pid_t pid = term->program_pid();
    ASSERT_GT(pid, 0);
    term.reset(); // kills the session: the terminal hangs up
    const auto end = std::chrono::steady_clock::now() + terminal_deadline;
    auto running = [&] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        return close != std::string::npos && text.size() > close + 2 && text[close + 2] != 'Z';
    };
    while (running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(running());
}

TEST_F(terminal_game, an_error_box_is_drawn_over_the_page_and_answered_with_keys) {
    const std::string program = std::string(GH_E2E_PROGRAM_DIR) + "/e2e_error_box";
    // No: the program ends. Its stderr is a file here, so the box is written there too.
    char log_name[] = "/tmp/gravenhold-box-XXXXXX";
    const int log = mkstemp(log_name);
    ASSERT_GE(log, 0);
    close(log);
    start({"sh", "-c", "exec \"$0\" --terminal 2>\"$1\"", program, log_name});
    ASSERT_TRUE(term->wait_for_text("Unhandled Error #5"));
    ASSERT_TRUE(term->wait_for_text("Illegal function call"));
    EXPECT_TRUE(term->wait_for_text("Continue?"));
    EXPECT_TRUE(term->wait_for_text("[ Yes ]   [ No ]"));
    EXPECT_EQ(term->row(1), "before the error");
    term->type("n");
    expect_clean_end();
    std::ifstream logged(log_name);
    std::string text((std::istreambuf_iterator<char>(logged)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Unhandled Error #5: Line:7 Illegal function call Continue?\n");
    std::remove(log_name);

    // Yes: the program goes on, the page drawn again without the box. Stderr is the terminal:
    // only the drawn box shows.
    start({program});
    ASSERT_TRUE(term->wait_for_text("Unhandled Error #5"));
    EXPECT_FALSE(term->wait_for_text("Unhandled Error #5:", 300ms));
    term->keys({"Enter"});
    ASSERT_TRUE(term->wait_for_row(2, "continued after the error"));
    EXPECT_EQ(screen_text(term->rows()).find("Unhandled"), std::string::npos);
    term->keys({"C-c"});
    expect_clean_end();
}

TEST_F(terminal_game, a_signal_closes_an_open_error_box_and_ends_the_program) {
    start({std::string(GH_E2E_PROGRAM_DIR) + "/e2e_error_box"});
    ASSERT_TRUE(term->wait_for_text("Unhandled Error #5"));
    ASSERT_GT(term->program_pid(), 0);
    kill(term->program_pid(), SIGTERM);
    expect_clean_end(128 + SIGTERM);
}

TEST_F(terminal_game, a_critical_error_box_ends_the_program) {
    start({std::string(GH_E2E_PROGRAM_DIR) + "/e2e_critical_error", "--terminal"});
    ASSERT_TRUE(term->wait_for_text("Critical Error #300"));
    EXPECT_TRUE(term->wait_for_text("Memory region out of range"));
    EXPECT_TRUE(term->wait_for_text("[ OK ]"));
    term->keys({"Escape"});
    expect_clean_end();
}

} // namespace
} // namespace gh::testing
