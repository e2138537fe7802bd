// The shared control words through which the five threads (window, key source, program, timer,
// display) coordinate.
// Each is a single word, written and read whole without locks; every reader polls it.
#pragma once
#include <atomic>
#include <cstdint>

namespace gh {

// A two-party handshake through one word: a thread that wants another to keep off something
// requests, the other grants once it has let go, and the requester sets the word back to idle
// when it is done.
enum class handshake : int32_t {
    idle = 0,
    requested = 1,
    granted = 2,
};

struct control_words {
    // Writers: end_program and a "No" in the error box (program thread), Break (window thread).
    // Reader: display_loop, each pass.
    std::atomic<uint8_t> exit_requested{0};
    // Writer: the window's close callback (bit value 1). Reader: display_loop.
    std::atomic<uint32_t> close_requests{0};
    // Writer: display thread at the start of shutdown. Readers: program thread waits, timer thread.
    std::atomic<uint8_t> stop_threads{0};
    // Writers: raise_error, Pause key, timer thread, shutdown. Reader: program thread after each
    // statement (cleared by statement_check).
    std::atomic<int32_t> event_pending{0};
    // Writers: park_program_thread (bit 1), timer thread (bit 2). Reader: shutdown.
    std::atomic<uint32_t> threads_stopped{0};
    // Writer: start-up, before the display thread starts. Reader: screen changes.
    std::atomic<int32_t> display_started{0};
    // Writer: window thread once the window exists. Readers: anyone needing the window.
    std::atomic<int32_t> window_created{0};
    // Writer: window thread at start-up. Reader: the GL state cache (window thread).
    std::atomic<int32_t> fbo_available{0};
    // Writer: display_loop, once per build cycle. Reader: frame builder (bit 3 = blink phase).
    std::atomic<uint32_t> build_counter{0};
    // 1 on, 0 off, -1 switch-off requested. Writers: program thread (display_now,
    // auto_display_on, end_program) and the builder (-1 -> 0). Reader: display_loop.
    std::atomic<int32_t> auto_display{1};
    // Requested by a screen change (program thread), granted by the frame builder, which then
    // keeps off the page structures until the screen change sets it back to idle.
    std::atomic<handshake> screen_change_state{handshake::idle};
    // Writer: key_down (window or display thread). Readers: statement_check, presenter.
    std::atomic<uint8_t> paused{0};
    // Number of the pending runtime error, 0 for none. Writer and reader: program thread
    // (raise_error may run elsewhere only on its fatal path, which never writes this).
    std::atomic<uint32_t> pending_error{0};
    // Statement number recorded when the pending error is reported. Program thread only.
    std::atomic<int32_t> error_line{0};
    // Builder state shared with screen changes: set by the frame builder after every completed
    // build, cleared by a screen-mode or font change (program thread) so the next build draws
    // every cell.
    std::atomic<int32_t> previous_frame_valid{0};
    // Set by every key_down and by dispatch_events; cleared and polled by timed_wait.
    std::atomic<int32_t> key_wake_flag{0};
};

// The process's one set of control words.
extern control_words shared;

// Puts every word back to its start value (tests make a fresh runtime this way).
void reset_control_words();

} // namespace gh
