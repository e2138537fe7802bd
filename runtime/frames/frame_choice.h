// Taking the newest ready frame from the ring: the part of presenting that needs no GL, shared
// by every front-end that shows pixels (the window's presenter, the browser's canvas).
#pragma once
#include <atomic>
#include <cstdint>

#include "runtime/frames/frame_builder.h"

namespace gh {

// The frame choice of a present, in two halves: what the front-end saw in the frame ring, then the
// move of the newest ready frame to shown and the release of the older ones, each slot
// changed only if it still holds the frame seen. False when the builder took the chosen frame
// first: look again. The builder may run between the halves; tests hold the presenter there.
struct ring_view {
    frame_status slots[frame_ring_size];
};
struct frame_choice {
    int32_t chosen = -1;           // the slot to present; -1 when nothing has been built
    int32_t previously_shown = -1; // the slot shown before this present, -1 for none
};
ring_view look_at_ring();
bool take_newest_frame(const ring_view& seen, frame_choice& result);

// Set by a front-end whose picture settings changed (the window's toggle_full_screen); cleared by
// the frame builder after each completed build (display or program thread). Makes graphics pages
// convert again.
extern std::atomic<int32_t> display_settings_changed;

} // namespace gh
