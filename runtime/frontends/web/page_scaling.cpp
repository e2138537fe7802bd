/*
 * Keeps the page's current screen setting and steps it through the Alt+Enter cycle. The bridge is
 * told each change and only shows it.
 */
#include "runtime/frontends/web/page_scaling.h"

#include <emscripten.h>

#include "runtime/frames/present_rules.h"
#include "runtime/frontends/web/page_bridge.h"

namespace gh {

namespace {

screen_setting page_setting = alt_enter_cycle[0];

void show(screen_setting setting) {
    page_setting = setting;
    // Full screen is any mode but windowed, and the aspect flag is set only for aspect_kept.
    page_bridge::set_scaling(setting.mode != screen_mode::windowed,
                             setting.mode == screen_mode::aspect_kept, setting.smooth);
}

} // namespace

void reset_page_scaling() {
    show(alt_enter_cycle[0]);
}

void cycle_page_scaling() {
    show(next_in_alt_enter_cycle(page_setting));
}

} // namespace gh

extern "C" {

EMSCRIPTEN_KEEPALIVE void gh_cycle_scaling() {
    gh::cycle_page_scaling();
}

// When the page leaves full screen, the setting goes back to the cycle's first.
EMSCRIPTEN_KEEPALIVE void gh_full_screen_left() {
    gh::reset_page_scaling();
}

} // extern "C"
