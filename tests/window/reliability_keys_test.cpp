// Keys the game was never meant to see, in the real window: a long flood of random key
// events across prompts and screens, and every key code of the X server alone and with each
// modifier. The game must stay alive, show no message box, keep its memory, and still play.
#include <cstdlib>
#include <random>

#include "tests/window/reliability_game.h"

namespace gh::testing {
namespace {

using reliability_keys = reliability_test;

// The address sanitizer keeps freed blocks in quarantine (hundreds of megabytes), so under it
// resident memory says nothing about leaks; the bound holds for the ordinary build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool resident_memory_tells = false;
#else
constexpr bool resident_memory_tells = true;
#endif

// What the flood presses. Letters leave out D, K, Q and X, and the commands typed between
// the bursts use only H, I, L, N, E, S and W: no way of dropping or joining keys can then
// spell END, QUIT, EXIT or Q, nor TAKE STATUE, so the game cannot end under the flood.
struct flood_keys {
    std::vector<unsigned long> letters, digits, punctuation, arrows, function_keys;
};

flood_keys make_flood_keys() {
    flood_keys k;
    for (char c = 'a'; c <= 'z'; ++c)
        if (c != 'd' && c != 'k' && c != 'q' && c != 'x') k.letters.push_back(c);
    for (char c = '0'; c <= '9'; ++c)
        k.digits.push_back(c);
    k.punctuation = {XK_minus,     XK_equal,     XK_bracketleft, XK_bracketright,
                     XK_backslash, XK_semicolon, XK_apostrophe,  XK_grave,
                     XK_comma,     XK_period,    XK_slash,       XK_space};
    k.arrows = {XK_Left, XK_Right, XK_Up, XK_Down};
    for (unsigned long f = XK_F1; f <= XK_F12; ++f)
        k.function_keys.push_back(f);
    return k;
}

TEST_F(reliability_keys, a_flood_of_twenty_thousand_random_keys_leaves_the_game_playing) {
    ASSERT_NO_FATAL_FAILURE(start_playing());
    const flood_keys k = make_flood_keys();
    const unsigned modifiers[] = {keycode(XK_Shift_L), keycode(XK_Shift_R), keycode(XK_Control_L),
                                  keycode(XK_Control_R), keycode(XK_Alt_L)};
    const unsigned control_l = modifiers[2], control_r = modifiers[3], alt = modifiers[4];
    const unsigned caps = keycode(XK_Caps_Lock), enter = keycode(XK_Return);
    const unsigned backspace = keycode(XK_BackSpace), j = keycode(XK_j);

    unsigned seed = 20261213;
    if (const char* given = std::getenv("GH_FLOOD_SEED")) seed = std::strtoul(given, nullptr, 10);
    std::mt19937 random(seed);
    RecordProperty("seed", static_cast<int>(seed));
    auto pick = [&](const std::vector<unsigned long>& from) {
        return keycode(from[random() % from.size()]);
    };
    auto is_held = [&](unsigned code) {
        return std::find(held_.begin(), held_.end(), code) != held_.end();
    };

    // Twenty bursts of a thousand events, one every 3 ms: about a minute of keys. Between
    // bursts the game is checked and sent to a prompt or a screen, where the next burst
    // lands.
    constexpr int bursts = 20, events_per_burst = 1000;
    const std::chrono::microseconds spacing(3000);
    long events = 0, baseline_kb = 0;
    int moves = -1;
    struct visit {
        const char* command;
        std::function<bool(const decoded_screen&)> shows;
    };
    const visit visits[] = {
        {"", nullptr}, // the burst lands on the prompt itself
        {"h", at_help},
        {"i", at_inventory},
        {"l",
         [](const decoded_screen& s) {
             return shows(s, "PRESS ANY KEY...") && !at_help(s) && !at_inventory(s);
         }},
        {"n", nullptr}, // a move (or no exit): a new turn screen
        {"w", nullptr},
        {"s", nullptr},
        {"e", nullptr},
    };

    for (int burst = 0; burst < bursts; ++burst) {
        SCOPED_TRACE("burst " + std::to_string(burst));
        const visit& v = visits[burst % std::size(visits)];
        ASSERT_TRUE(settle_at_prompt()) << report();
        moves = moves_shown(harness.last_screen());
        if (v.shows) {
            ASSERT_TRUE(command(v.command, v.shows)) << v.command << "\n" << report();
        } else if (*v.command) {
            ASSERT_TRUE(command(
                v.command,
                [&](const decoded_screen& s) { return at_prompt(s) && moves_shown(s) > moves; }))
                << v.command << "\n"
                << report();
        }

        auto next = std::chrono::steady_clock::now();
        for (int e = 0; e < events_per_burst;) {
            const unsigned roll = random() % 100;
            auto send = [&](unsigned code, bool down) {
                next += spacing;
                std::this_thread::sleep_until(next);
                key(code, down);
                ++e;
                ++events;
            };
            if (roll < 12) { // a modifier goes down or comes up
                const unsigned m = modifiers[random() % std::size(modifiers)];
                send(m, !is_held(m));
                continue;
            }
            if (roll < 14) { // Caps Lock switches
                send(caps, true);
                send(caps, false);
                continue;
            }
            unsigned code;
            if (roll < 55)
                code = pick(k.letters);
            else if (roll < 63)
                code = pick(k.digits);
            else if (roll < 75)
                code = pick(k.punctuation);
            else if (roll < 82)
                code = backspace;
            else if (roll < 86)
                code = enter;
            else if (roll < 93)
                code = pick(k.arrows);
            else
                code = pick(k.function_keys);
            const bool alt_down = is_held(alt);
            const bool ctrl_down = is_held(control_l) || is_held(control_r);
            // Not Alt+Enter (the full-screen switch; Ctrl+J is Enter too, the character 10),
            // and nothing the X server itself answers with Ctrl+Alt (switching terminals on the
            // function keys).
            if (alt_down && (code == enter || (ctrl_down && code == j))) continue;
            if (alt_down && ctrl_down &&
                (code == backspace ||
                 std::find_if(k.function_keys.begin(), k.function_keys.end(), [&](unsigned long f) {
                     return keycode(f) == code;
                 }) != k.function_keys.end()))
                continue;
            send(code, true);
            send(code, false);
        }
        events += static_cast<long>(held_.size());
        release_held_keys();

        ASSERT_TRUE(alive()) << "the game ended during the burst";
        ASSERT_EQ(joined(boxes()), "") << "a message box appeared";
        // Memory is counted from the end of the second burst, once every screen has been
        // drawn and every buffer has had its first use.
        if (burst == 1) {
            ASSERT_TRUE(settle_at_prompt()) << report();
            baseline_kb = resident_kb();
        }
    }
    caps_lock_off();

    // The game still plays, and its memory has not grown.
    ASSERT_TRUE(command("h", at_help)) << report();
    ASSERT_TRUE(settle_at_prompt()) << report();
    const long final_kb = resident_kb();
    std::cout << "key events sent: " << events << " (seed " << seed << "); resident memory "
              << baseline_kb << " kB after the second burst, " << final_kb << " kB at the end\n";
    RecordProperty("key_events", static_cast<int>(events));
    RecordProperty("resident_kb_growth", static_cast<int>(final_kb - baseline_kb));
    EXPECT_GE(events, 20000);
    ASSERT_GT(baseline_kb, 0);
    if (resident_memory_tells) {
        EXPECT_LE(final_kb - baseline_kb, 5 * 1024) << "resident memory grew by more than 5 MB";
    }

    ASSERT_TRUE(command("quit", at_closing_prompt)) << report();
    harness.tap(XK_space);
    const std::optional<int> code = harness.wait_exit();
    ASSERT_TRUE(code.has_value()) << "the game did not end after the closing prompt";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(joined(boxes()), "");
}

TEST_F(reliability_keys, every_key_code_alone_and_with_each_modifier_leaves_the_game_playing) {
    ASSERT_NO_FATAL_FAILURE(start_playing());
    const unsigned with[] = {0, keycode(XK_Shift_L), keycode(XK_Control_L), keycode(XK_Alt_L)};
    const unsigned control = with[2];
    int min_code = 8, max_code = 255;
    XDisplayKeycodes(keys_, &min_code, &max_code);

    // The key whose Ctrl level is Break would end the game (Ctrl+Break is tested on its own).
    auto is_break = [&](unsigned code) {
        for (int level = 0; level < 4; ++level)
            if (XkbKeycodeToKeysym(keys_, static_cast<KeyCode>(code), 0, level) == XK_Break)
                return true;
        return false;
    };

    int presses = 0;
    for (unsigned code = 8; code <= 255; ++code) {
        for (const unsigned modifier : with) {
            if (modifier == control && is_break(code)) continue;
            if (modifier) key(modifier, true);
            key(code, true);
            key(code, false);
            release_held_keys(); // the modifier
            ++presses;
        }
        if (code % 16 == 15) {
            ASSERT_TRUE(alive()) << "the game ended at key code " << code;
            ASSERT_EQ(joined(boxes()), "") << "a message box appeared at key code " << code;
        }
    }
    caps_lock_off();
    std::cout << "key codes " << min_code << ".." << max_code << " of the server; " << presses
              << " presses sent\n";
    RecordProperty("presses", presses);

    // Alt+Enter came by on the way (Enter and keypad Enter): the keys reached the game, which
    // is now in full screen. Back to the window.
    const window_geometry screen = harness.screen_size();
    EXPECT_TRUE(harness.wait_for_geometry([&](const window_geometry& g) {
        return g.width == screen.width && g.height == screen.height;
    }));
    for (int i = 0; i < 5; ++i) {
        if (harness.wait_for_geometry(
                [](const window_geometry& g) { return g.width == 640 && g.height == 400; },
                std::chrono::seconds(2)))
            break;
        harness.tap(XK_Return, key_alt);
    }
    ASSERT_TRUE(harness.wait_for_geometry(
        [](const window_geometry& g) { return g.width == 640 && g.height == 400; }));
    ASSERT_TRUE(harness.move_to_origin());
    harness.focus();

    // A swallowed key may have ended a pause; Shift alone ends one without typing anything.
    harness.tap(XK_Shift_L);
    ASSERT_TRUE(command("h", at_help)) << report();
    ASSERT_TRUE(alive());
    EXPECT_EQ(joined(boxes()), "");
    harness.request_close();
    const std::optional<int> exit_code = harness.wait_exit();
    ASSERT_TRUE(exit_code.has_value());
    EXPECT_EQ(*exit_code, 0);
}

} // namespace
} // namespace gh::testing
