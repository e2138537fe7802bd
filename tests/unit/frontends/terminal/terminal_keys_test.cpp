// Key sequences as terminals send them, decoded by the terminal library and the session's own
// sequence decoder and turned into the window's key codes: one table from bytes to key-downs
// and key-ups, read under terminal types whose entries name more or fewer of the sequences.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/fonts/fonts.h"
#include "runtime/frontends/terminal/terminal.h"
#include "runtime/frontends/terminal/terminal_box.h"
#include "runtime/frontends/terminal/terminal_keys.h"
#include "runtime/input/key_codes.h"

namespace gh {
namespace {

using platform::terminal_key;

constexpr int32_t shift = key_code::shift_left, ctrl = key_code::ctrl_left,
                  alt = key_code::alt_left;

// A terminal session of the given type reading from a pipe, as a keyboard would feed it.
class keyboard_pipe {
  public:
    explicit keyboard_pipe(const char* type) {
        init_fonts_and_palettes();
        EXPECT_EQ(pipe(fds), 0);
        null_fd = open("/dev/null", O_WRONLY);
        session = platform::terminal_session::open(fds[0], null_fd, type, false);
    }
    ~keyboard_pipe() {
        session.reset();
        close(fds[0]);
        close(fds[1]);
        close(null_fd);
    }

    // Sends the bytes and reads the one key they make; nothing may be left over.
    terminal_key key_of(const std::string& bytes) {
        EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        const terminal_key key = session->read_key(2000);
        EXPECT_EQ(session->read_key(0).what, terminal_key::kind::none) << "left over";
        return key;
    }

    int fds[2] = {-1, -1};
    int null_fd = -1;
    std::unique_ptr<platform::terminal_session> session;
};

std::vector<int32_t> signed_codes(const std::vector<key_stroke>& strokes) {
    std::vector<int32_t> codes;
    for (const key_stroke& s : strokes)
        codes.push_back(s.down ? s.code : -s.code);
    return codes;
}

// A key pressed and let go with the modifiers held around it.
std::vector<int32_t> pressed(int32_t code, std::vector<int32_t> modifiers = {}) {
    std::vector<int32_t> codes = modifiers;
    codes.push_back(code);
    codes.push_back(-code);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        codes.push_back(-*m);
    return codes;
}

// xterm's entry names the modified keys; screen's and tmux's (their default types) name few of
// them; vt220's says Backspace is ^H, where most terminals send ^?.
class terminal_types : public ::testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(, terminal_types,
                         ::testing::Values("xterm-256color", "screen", "tmux-256color", "vt220"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST_P(terminal_types, sequences_become_the_windows_key_codes) {
    keyboard_pipe keyboard(GetParam());
    ASSERT_NE(keyboard.session, nullptr);
    const struct {
        const char* bytes;
        std::vector<int32_t> codes;
    } table[] = {
        {"a", pressed('a')},
        {"A", pressed('A')}, // the terminal reports no Shift for a character
        {"~", pressed('~')},
        {"\r", pressed(13)},
        {"\x1bOM", pressed(13)},     // keypad Enter
        {"\n", pressed(13, {ctrl})}, // Ctrl+Enter
        {"\x7f", pressed(8)},        // Backspace as xterm sends it
        {"\b", pressed(8)},          // and as others do
        {"\t", pressed(9)},
        {"\x1b[Z", pressed(9, {shift})}, // Shift+Tab
        {"\x01", pressed('a', {ctrl})},
        {"\x1a", pressed('z', {ctrl})},
        {"\x1c", pressed(28, {ctrl})},          // Ctrl+backslash
        {"\x03", pressed(key_code::break_key)}, // Ctrl+C is Ctrl+Break
        {"\x1b", pressed(27)},                  // Escape alone, after the library's wait
        {"\x1bx", pressed('x', {alt})},
        {"\x1b\r", pressed(13, {alt})}, // Alt+Enter
        {"\x1b\x01", pressed('a', {ctrl, alt})},
        {"\x1bOA", pressed(0x4800)}, // keypad mode
        {"\x1b[A", pressed(0x4800)}, // normal mode
        {"\x1b[B", pressed(0x5000)},
        {"\x1bOD", pressed(0x4B00)},
        {"\x1bOC", pressed(0x4D00)},
        {"\x1b[1;5A", pressed(0x4800, {ctrl})},
        {"\x1b[1;2D", pressed(0x4B00, {shift})},
        {"\x1b[1;3C", pressed(0x4D00, {alt})},
        {"\x1b[1;6B", pressed(0x5000, {shift, ctrl})},
        {"\x1bOH", pressed(0x4700)},
        {"\x1b[H", pressed(0x4700)},
        {"\x1b[1~", pressed(0x4700)},
        {"\x1bOF", pressed(0x4F00)},
        {"\x1b[4~", pressed(0x4F00)},
        {"\x1b[1;5H", pressed(0x4700, {ctrl})},
        {"\x1b[5~", pressed(0x4900)},
        {"\x1b[6~", pressed(0x5100)},
        {"\x1b[2~", pressed(0x5200)},
        {"\x1b[3~", pressed(0x5300)},
        {"\x1b[3;5~", pressed(0x5300, {ctrl})},
        {"\x1bOP", pressed(0x3B00)},
        {"\x1b[21~", pressed(0x4400)}, // F10
        {"\x1b[23~", pressed(0x8500)}, // F11
        {"\x1b[24~", pressed(0x8600)}, // F12
        {"\x1b[15;2~", pressed(0x3F00, {shift})},
        {"\x1b[15;5~", pressed(0x3F00, {ctrl})},
        {"\x1b[1;3P", pressed(0x3B00, {alt})},
        {"\x1b[1;3D", pressed(0x4B00, {alt})},
        {"\x1b[1;5D", pressed(0x4B00, {ctrl})},
        {"\x1b[1;2R", pressed(0x3D00, {shift})}, // Shift+F3
        {"\x1b[13;2~", pressed(0x3D00, {shift})},
        {"\x1b[1;8A", pressed(0x4800, {shift, ctrl, alt})},
        {"\x1b[[A", pressed(0x3B00)}, // the Linux console's F1
        {"\x1bO5P", pressed(0x3B00, {ctrl})},
        {"\x1bOq", pressed('1')}, // the keypad in application mode
        {"\x1bOp", pressed('0')},
        {"\x1bOy", pressed('9')},
        {"\x1bOk", pressed('+')},
        {"\x1bOn", pressed('.')},
        {"\x1bOo", pressed('/')},
        {"\x1b[", pressed('[', {alt})}, // Alt+[ is no sequence's start once nothing follows
        {"\x1bO", pressed('O', {alt})},
        {"\x1b[200~", {}}, // sequences nobody knows are dropped whole
        {"\x1b[?1;2c", {}},
        {"\x1b[1;9A", {}},
        {"\x1b[99~", {}},
        {"\x1b[1;5Y", {}},
        {"\x1bO1;5z", {}},
        {"\x1b[1\r", {}}, // broken off by a control character: dropped with it
        {"\x0c", pressed('l', {ctrl})},
        {"\xc3\xa9", pressed(0xE9)},       // é: its Latin-1 byte, as the window gives it
        {"\xc2\xa3", pressed(0xA3)},       // the pound sign
        {"\xe2\x96\x91", pressed(0xFF00)}, // beyond Latin-1: the window's foreign code
        {"\xd0\x96", pressed(0xFF00)},     // a Cyrillic letter
        {"\xe2\x82\xac", pressed(0xFF00)}, // the euro sign
        {"\xc2\x85", {}},                  // a C1 control is no key
    };
    for (const auto& row : table) {
        const terminal_key key = keyboard.key_of(row.bytes);
        EXPECT_EQ(signed_codes(key_strokes_for(key)), row.codes)
            << ::testing::PrintToString(std::string(row.bytes));
    }
}

TEST(keyboard, a_closed_terminal_is_reported_as_hung_up) {
    keyboard_pipe keyboard("xterm-256color");
    ASSERT_NE(keyboard.session, nullptr);
    close(keyboard.fds[1]);
    keyboard.fds[1] = open("/dev/null", O_WRONLY);
    EXPECT_EQ(keyboard.session->read_key(100).what, terminal_key::kind::hung_up);
}

TEST(keyboard, an_unknown_terminal_type_reads_xterms_keys) {
    keyboard_pipe keyboard("gravenhold-no-such-terminal");
    ASSERT_NE(keyboard.session, nullptr);
    EXPECT_EQ(signed_codes(key_strokes_for(keyboard.key_of("\x1b[1;5A"))), pressed(0x4800, {ctrl}));
    EXPECT_EQ(signed_codes(key_strokes_for(keyboard.key_of("\x1bOP"))), pressed(0x3B00));
}

TEST(terminal_box, answers_with_the_windows_box_keys) {
    auto character = [](char32_t c, uint8_t modifiers = 0) {
        terminal_key k;
        k.what = terminal_key::kind::character;
        k.character = c;
        k.modifiers = modifiers;
        return k;
    };
    terminal_key keypad_enter;
    keypad_enter.what = terminal_key::kind::named;
    keypad_enter.key = platform::named_key::enter;
    const struct {
        terminal_key key;
        std::optional<box_answer> ok, yes_no;
    } table[] = {
        {character(13), box_answer::ok, box_answer::yes},
        {keypad_enter, box_answer::ok, box_answer::yes},
        {character(' '), box_answer::ok, box_answer::yes},
        {character(27), box_answer::ok, box_answer::yes}, // Escape goes on: only No ends
        {character('y'), std::nullopt, box_answer::yes},
        {character('Y'), std::nullopt, box_answer::yes},
        {character('n'), std::nullopt, box_answer::no},
        {character('N'), std::nullopt, box_answer::no},
        {character('x'), std::nullopt, std::nullopt},
        {character('y', platform::modifier_alt), std::nullopt, std::nullopt},
    };
    for (const auto& row : table) {
        EXPECT_EQ(box_answer_for(row.key, box_buttons::ok), row.ok)
            << static_cast<uint32_t>(row.key.character);
        EXPECT_EQ(box_answer_for(row.key, box_buttons::yes_no), row.yes_no)
            << static_cast<uint32_t>(row.key.character);
    }
}

} // namespace
} // namespace gh
