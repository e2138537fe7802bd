// When the terminal gets the next picture. At the prompt the countdown changes with every pass,
// 30 times a second; over a slow link (SSH at a few kB/s, where every write is a packet with
// its own headers) those pictures queue up ahead of the echo of a typed key, which then comes
// seconds late. So a picture that changes only the countdown waits until a pace after the last
// picture written, and one that changes anything more (an echo, a new screen) goes at once.
// A picture that waits is not lost: the newest one goes when the pace allows.
#pragma once
#include <cstdint>

#include "runtime/frames/page_picture.h"

namespace gh {

class picture_pace {
  public:
    // At most 10 countdown pictures a second: the tenths still count down visibly.
    static constexpr int64_t countdown_ms = 100;

    // True when `page` is to be written at now_ms (any monotonic milliseconds).
    bool due(const page_picture& page, int64_t now_ms) const;
    // When a picture that waits is due.
    int64_t next_due_ms() const { return written_ms_ + countdown_ms; }
    // `page` went to the terminal at now_ms.
    void written(const page_picture& page, int64_t now_ms);

  private:
    page_picture written_; // the last picture written (width 0: none yet)
    int64_t written_ms_ = 0;
};

} // namespace gh
