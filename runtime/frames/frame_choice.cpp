#include "runtime/frames/frame_choice.h"

namespace gh {

std::atomic<int32_t> display_settings_changed{0};

ring_view look_at_ring() {
    ring_view view;
    for (int32_t i = 0; i < frame_ring_size; ++i)
        view.slots[i] = frame_ring[i].status.load();
    return view;
}

bool take_newest_frame(const ring_view& seen, frame_choice& result) {
    result = frame_choice{};
    for (int32_t i = 0; i < frame_ring_size; ++i)
        if (seen.slots[i].state == frame_state::shown) result.previously_shown = i;
    frame_status best{};
    best.order = result.previously_shown >= 0 ? seen.slots[result.previously_shown].order : 0;
    for (int32_t i = 0; i < frame_ring_size; ++i) {
        if (seen.slots[i].state == frame_state::ready && seen.slots[i].order > best.order) {
            best = seen.slots[i];
            result.chosen = i;
        }
    }
    if (result.chosen < 0) {
        result.chosen = result.previously_shown;
        return true;
    }
    if (!frame_ring[result.chosen].status.replace(best, {frame_state::shown, best.order}))
        return false;
    // Each older frame is freed only if its slot still holds the frame seen: a slot the
    // builder has refilled since holds a newer frame, which must stay to be shown.
    for (int32_t i = 0; i < frame_ring_size; ++i) {
        frame_status old = seen.slots[i];
        if (i == result.chosen || old.order >= best.order) continue;
        if (old.state != frame_state::ready && old.state != frame_state::shown) continue;
        frame_ring[i].status.replace(old, {frame_state::free, old.order});
    }
    return true;
}

} // namespace gh
