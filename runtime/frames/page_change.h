// What tells one picture of the page from the next, for a front-end that paces what it sends:
// at the prompt the countdown changes 30 times a second between keys, and a slow link needs
// those pictures fewer, while a key's echo or a new screen must go at once.
#pragma once
#include <cstdint>

#include "runtime/frames/page_picture.h"

namespace gh {

enum class page_change : uint8_t {
    none,           // the same cells, palette and cursor
    countdown_only, // only rows that show a countdown in both pictures differ
    more,           // anything else: typing, a new screen, the cursor, the size, the palette
};

page_change change_between(const page_picture& before, const page_picture& now);

} // namespace gh
