// What a terminal shows after the bytes a program wrote to it, for tests that read a program's
// output themselves (through pty_slow_link) rather than through tmux: the characters of each
// cell, moved by the cursor-addressing sequences the game writes (CUP, ED, EL, CR, LF, BS),
// every other sequence (colours, modes) read and passed over. No wrap at the last column.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace gh::testing {

class pty_screen {
  public:
    pty_screen(int columns, int rows);

    // Reads the bytes; a sequence cut between two calls goes on in the next.
    void feed(std::string_view bytes);
    // Row r (1-based) as UTF-8, trailing blanks cut ("" when there is no such row).
    std::string row(int r) const;

  private:
    void put(char32_t c);
    void control_sequence(std::string_view parameters, char final);

    int columns_, rows_;
    std::vector<std::u32string> cells_;
    int x_ = 0, y_ = 0;
    std::string pending_; // an escape sequence or UTF-8 character not yet complete
};

} // namespace gh::testing
