/*
 * Decides when the terminal gets the next picture. A picture is due if none was written yet, if
 * the pace has run out, or if it changes more than the countdown; written records that picture and
 * its time.
 */
#include "runtime/frontends/terminal/terminal_pace.h"

#include "runtime/frames/page_change.h"

namespace gh {

bool picture_pace::due(const page_picture& page, int64_t now_ms) const {
    return written_.width == 0 || now_ms >= next_due_ms() ||
           change_between(written_, page) != page_change::countdown_only;
}

void picture_pace::written(const page_picture& page, int64_t now_ms) {
    written_ = page;
    written_ms_ = now_ms;
}

} // namespace gh
