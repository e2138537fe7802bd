// The numbers the page and the program exchange, defined here alone: the page is handed them
// when it starts (page_bridge), so that its script never spells one.
#pragma once
#include <cstdint>

namespace gh {

// gh_key_event's modifiers, one bit each.
namespace page_modifier {
inline constexpr int32_t shift = 1;
inline constexpr int32_t ctrl = 2;
inline constexpr int32_t alt = 4;
} // namespace page_modifier

// gh_key_event's lock keys as the event reports them, one bit each.
namespace page_lock {
inline constexpr int32_t caps = 1;
inline constexpr int32_t num = 2;
inline constexpr int32_t scroll = 4;
} // namespace page_lock

// gh_box_answered: the button the player chose, or the dialog closed without one (Escape).
enum class page_box_answer : int32_t { ok = 1, yes = 2, no = 3, dismissed = 4 };

} // namespace gh
