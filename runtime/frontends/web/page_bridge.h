// Every call between the program and the page, both ways, in one place. The page is the
// object page/page.js makes (Module.page); the program reaches it only through the functions
// below, whose JavaScript is in page_bridge.cpp. The page reaches the program only through the
// exported functions at the end, which page/program.js wraps.
#pragma once
#include <cstdint>

namespace gh::page_bridge {

// Browser main thread only: the page is JavaScript of that thread.

// The program runs: the page takes the codes of page_codes.h, then the keys and the drawing.
void started();
// The screen setting to show: full screen or in the page, aspect kept or stretched, smoothed.
void set_scaling(bool full_screen, bool keep_aspect, bool smooth);
// A new frame for the canvas: `rgba` is width x height pixels, R G B A bytes, of which rows
// dirty_top..dirty_bottom changed (none when top > bottom); `text` the page's rows as UTF-8,
// the countdown's row blank.
void show_frame(const uint8_t* rgba, int32_t width, int32_t height, int32_t dirty_top,
                int32_t dirty_bottom, const char* text);

// A new screen's rows, for the reading view or, in the picture, a screen reader (UTF-8, one a
// line, an empty line between paragraphs), and whether it waits at the prompt (`prompt` its
// text) or for any key; `time_left` the time left in words ("" without a countdown).
void read_screen(const char* lines, bool at_prompt, const char* prompt, bool any_key,
                 const char* time_left);
// The countdown's row as it shows now, trimmed, in whole seconds ("" when the page has none).
void read_countdown(const char* countdown);

// Any thread: posted to the browser's main thread, and run at once when called there. A
// worker never runs page code itself.

// A frame is ready: the page draws on its next animation frame.
void post_wake();
// A box with OK, or with Yes and No; answered through gh_box_answered. The strings must live
// until the answer comes.
void post_box(const char* caption, const char* text, bool yes_no);
// The program has ended: the page says so and ends every worker.
void post_program_ended();

} // namespace gh::page_bridge

// The page's calls into the program (EMSCRIPTEN_KEEPALIVE), defined in the file named beside
// each. Browser main thread, from the page's event handlers.
extern "C" {
// web_front_end.cpp: a keydown (down) or keyup of the page; `modifiers` and `locks` are
// page_modifier and page_lock bits.
void gh_key_event(const char* code, const char* key, int32_t modifiers, int32_t locks, bool down);
// web_front_end.cpp: the page lost the focus (another tab, another window) or has it again.
void gh_focus_lost();
void gh_focus_gained();
// web_front_end.cpp: the page is being closed or reloaded.
void gh_close();
// canvas_frames.cpp: on an animation frame after a wake; a frame newer than the one shown
// comes back through show_frame.
void gh_draw_frame();
// page_message_box.cpp: the dialog closed with this page_box_answer.
void gh_box_answered(int32_t answer);
// reading_view.cpp: the reading view is shown (or the picture again): its screens start from a
// reader who has read nothing; the picture's from one who has read the screen as it shows.
void gh_reading_view(bool on);
// reading_view.cpp: the player's line in the reading view (UTF-8): typed at the prompt, or
// answering a screen that waits for a key.
void gh_reading_line(const char* line);
// reading_view.cpp: the page looks at the program (after each draw, after a line): the reading
// view's turns, or the picture's new rows; the countdown for both.
void gh_look_at_program();
// page_scaling.cpp: the page's full-screen button, like Alt+Enter: the next setting of the
// cycle comes back through set_scaling.
void gh_cycle_scaling();
// page_scaling.cpp: the browser left full screen by its own rule (Escape): back to the page.
void gh_full_screen_left();
}
