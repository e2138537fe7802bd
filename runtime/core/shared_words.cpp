#include "runtime/core/shared_words.h"

namespace gh {

control_words shared;

// Every word goes back to 0, except auto_display, which becomes 1, and screen_change_state, which
// becomes idle.
void reset_control_words() {
    shared.exit_requested = 0;
    shared.close_requests = 0;
    shared.stop_threads = 0;
    shared.event_pending = 0;
    shared.threads_stopped = 0;
    shared.display_started = 0;
    shared.window_created = 0;
    shared.fbo_available = 0;
    shared.build_counter = 0;
    shared.auto_display = 1;
    shared.screen_change_state = handshake::idle;
    shared.paused = 0;
    shared.pending_error = 0;
    shared.error_line = 0;
    shared.previous_frame_valid = 0;
    shared.key_wake_flag = 0;
}

} // namespace gh
