#include "runtime/frontends/terminal/terminal_sequences.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace gh::platform {

namespace {

// CSI sequences by their final byte (ESC [ 1 ; m X) ...
struct final_row {
    char32_t final;
    terminal_key::kind what;
    named_key key;
    char32_t character;
};
constexpr final_row csi_finals[] = {
    {'A', terminal_key::kind::named, named_key::up, 0},
    {'B', terminal_key::kind::named, named_key::down, 0},
    {'C', terminal_key::kind::named, named_key::right, 0},
    {'D', terminal_key::kind::named, named_key::left, 0},
    {'H', terminal_key::kind::named, named_key::home, 0},
    {'F', terminal_key::kind::named, named_key::end, 0},
    {'P', terminal_key::kind::named, named_key::f1, 0},
    {'Q', terminal_key::kind::named, static_cast<named_key>(static_cast<int>(named_key::f1) + 1),
     0},
    {'R', terminal_key::kind::named, static_cast<named_key>(static_cast<int>(named_key::f1) + 2),
     0},
    {'S', terminal_key::kind::named, static_cast<named_key>(static_cast<int>(named_key::f1) + 3),
     0},
};

// ... and SS3 sequences (ESC O X): the same keys, and the keypad in application mode.
constexpr final_row ss3_keypad[] = {
    {'M', terminal_key::kind::named, named_key::enter, 0},
    {'j', terminal_key::kind::character, named_key::enter, '*'},
    {'k', terminal_key::kind::character, named_key::enter, '+'},
    {'l', terminal_key::kind::character, named_key::enter, ','},
    {'m', terminal_key::kind::character, named_key::enter, '-'},
    {'n', terminal_key::kind::character, named_key::enter, '.'},
    {'o', terminal_key::kind::character, named_key::enter, '/'},
    {'X', terminal_key::kind::character, named_key::enter, '='},
};

// ESC [ n ~ by its number n (VT220, rxvt, xterm).
struct tilde_row {
    int number;
    named_key key;
};
constexpr named_key function_key(int n) {
    return static_cast<named_key>(static_cast<int>(named_key::f1) + n - 1);
}
constexpr tilde_row tilde_numbers[] = {
    {1, named_key::home},   {2, named_key::insert},  {3, named_key::delete_key},
    {4, named_key::end},    {5, named_key::page_up}, {6, named_key::page_down},
    {7, named_key::home},   {8, named_key::end},     {11, function_key(1)},
    {12, function_key(2)},  {13, function_key(3)},   {14, function_key(4)},
    {15, function_key(5)},  {17, function_key(6)},   {18, function_key(7)},
    {19, function_key(8)},  {20, function_key(9)},   {21, function_key(10)},
    {23, function_key(11)}, {24, function_key(12)},
};

bool is_csi_final(char32_t c) {
    return c >= 0x40 && c <= 0x7E;
}

// The parameters of a sequence ("1;5" is {1, 5}); none when a character is not a digit or ';'
// (private forms such as "?", which no key sends).
std::optional<std::vector<int>> parameters(std::u32string_view text) {
    std::vector<int> numbers{0};
    for (const char32_t c : text) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            if (numbers.back() > 9999) return std::nullopt;
            numbers.back() = numbers.back() * 10 + static_cast<int>(c - '0');
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

terminal_key from_row(const final_row& row) {
    terminal_key k;
    k.what = row.what;
    k.key = row.key;
    k.character = row.character;
    return k;
}

// xterm's modifier parameter: 1 + the modifier bits (1 Shift, 2 Alt, 4 Ctrl); 0 or absent is
// none. Anything larger (Meta, 9 and up) is not a key the game knows.
std::optional<uint8_t> modifier_bits(const std::vector<int>& numbers) {
    if (numbers.size() < 2) return uint8_t{0};
    if (numbers.size() > 2 || numbers[1] > 8) return std::nullopt;
    return static_cast<uint8_t>(numbers[1] <= 1 ? 0 : numbers[1] - 1);
}

terminal_key decode_csi(std::u32string_view body) {
    const char32_t final = body.back();
    body.remove_suffix(1);
    // The Linux console's F1-F5: ESC [ [ A to E.
    if (body == U"[" && final >= 'A' && final <= 'E') {
        terminal_key k;
        k.what = terminal_key::kind::named;
        k.key = function_key(static_cast<int>(final - 'A') + 1);
        return k;
    }
    const std::optional<std::vector<int>> numbers = parameters(body);
    if (!numbers) return {};
    const std::optional<uint8_t> modifiers = modifier_bits(*numbers);
    if (!modifiers) return {};
    terminal_key k;
    if (final == '~') {
        for (const tilde_row& row : tilde_numbers)
            if (row.number == (*numbers)[0]) {
                k.what = terminal_key::kind::named;
                k.key = row.key;
            }
    } else if (final == 'Z' && (*numbers)[0] <= 1) {
        k.what = terminal_key::kind::named;
        k.key = named_key::tab;
        k.modifiers = modifier_shift;
    } else if ((*numbers)[0] <= 1) {
        for (const final_row& row : csi_finals)
            if (row.final == final) k = from_row(row);
    }
    if (k.what != terminal_key::kind::none) k.modifiers |= *modifiers;
    return k;
}

terminal_key decode_ss3(std::u32string_view body) {
    const char32_t final = body.back();
    body.remove_suffix(1);
    // Some terminals put the modifier right after the O (ESC O 5 P): the bits as in CSI.
    std::optional<std::vector<int>> numbers = parameters(body);
    if (!numbers) return {};
    if (numbers->size() == 1 && (*numbers)[0] != 0) numbers->insert(numbers->begin(), 1);
    const std::optional<uint8_t> modifiers = modifier_bits(*numbers);
    if (!modifiers) return {};
    terminal_key k;
    if (final >= 'p' && final <= 'y') { // keypad digits
        k.what = terminal_key::kind::character;
        k.character = '0' + (final - 'p');
    }
    for (const final_row& row : csi_finals)
        if (row.final == final && final != 'Z') k = from_row(row);
    for (const final_row& row : ss3_keypad)
        if (row.final == final) k = from_row(row);
    if (k.what != terminal_key::kind::none) k.modifiers |= *modifiers;
    return k;
}

} // namespace

bool escape_sequence_complete(std::u32string_view after) {
    if (after.empty()) return false;
    if (after[0] != '[' && after[0] != 'O') return true;
    if (after.size() == 1) return false;
    const char32_t last = after.back();
    // A control character or anything beyond ASCII ends a broken sequence (dropped).
    if (last < 0x20 || last > 0x7E) return true;
    if (after[0] == '[' && after[1] == '[') return after.size() == 3; // ESC [ [ A
    return is_csi_final(last);
}

terminal_key decode_escape_sequence(std::u32string_view after) {
    if (after.empty()) return {};
    if (after.size() >= 2 && after[0] == '[') return decode_csi(after.substr(1));
    if (after.size() >= 2 && after[0] == 'O') return decode_ss3(after.substr(1));
    if (after.size() != 1) return {};
    // Alt and one character, as terminals send Alt+key.
    terminal_key k;
    k.what = terminal_key::kind::character;
    k.character = after[0];
    k.modifiers = modifier_alt;
    return k;
}

} // namespace gh::platform
