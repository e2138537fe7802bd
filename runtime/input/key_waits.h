// What the program is waiting for while it waits on the player, for a front-end that answers
// waits rather than passing each key on as it comes (the plain front-end, which reads whole
// lines). The waiting calls of the key buffers mark their waits; any thread reads the mark.
#pragma once
#include <cstdint>

namespace gh {

enum class key_wait_kind : uint8_t {
    none,      // the program is not waiting on the player
    key_hit,   // between the passes of a loop that reads key codes (a prompt taking typing)
    key_press, // for a key press: any key answers it
    key_down,  // for any key to go down, with no time limit
    pause,     // for a time, which a key going down cuts short
};

// One wait of the program. Each wait the program begins has a number of its own, so that a
// reader that sees the same number twice knows the program waited all the time in between
// (and the page stood still).
struct key_wait {
    key_wait_kind kind = key_wait_kind::none;
    uint32_t number = 0;
    bool operator==(const key_wait&) const = default;
};

// Any thread: the program's wait now (kind none, with the last wait's number, between waits).
key_wait current_key_wait();

// Program thread: marks a wait of this kind for as long as it lives.
class key_wait_mark {
  public:
    explicit key_wait_mark(key_wait_kind kind);
    ~key_wait_mark();
    key_wait_mark(const key_wait_mark&) = delete;
    key_wait_mark& operator=(const key_wait_mark&) = delete;

  private:
    uint32_t number_;
};

} // namespace gh
