// The player's input as the plain front-end takes it: whole lines, and each line as the keys
// that type it. Pure.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace gh {

// Bytes as they are read, cut into lines at each line end ("\n", or "\r\n" from a serial line or
// a chat bridge).
class input_lines {
  public:
    void add(std::string_view bytes);
    // No more input: a last line without a line end is a line too.
    void end();
    bool ended() const { return ended_; }

    bool has_line() const { return !lines_.empty(); }
    const std::string& front() const { return lines_.front(); }
    std::string take();

  private:
    std::deque<std::string> lines_;
    std::string partial_;
    bool ended_ = false;
};

// The key codes a line types, as the window gives them for the same characters: ASCII as
// itself, Latin-1 as its byte, any other character the foreign code. The line is UTF-8 in a
// UTF-8 locale, else one character a byte. Control characters type nothing.
std::vector<int32_t> key_codes_for_line(std::string_view line, bool utf8);

} // namespace gh
