// The presenter: shows the newest ready frame in the window. Window thread only, which is
// the only thread that calls freeglut and OpenGL.
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/frames/frame_builder.h"
#include "runtime/frames/frame_choice.h"
#include "runtime/frames/present_rules.h"

namespace gh {

// The freeglut display callback. Every call draws and swaps: the redisplay tick asks for one
// only when present_wanted, and any other call comes from the window system, whose picture of
// the window may be gone (an expose, a window uncovered or restored). Telling the two apart by
// a flag failed when freeglut merged a tick's request with an expose into one call.
void present_frame();
// The freeglut timer callback: asks for a present when there is something to show.
void redisplay_tick(int value);
// Whether a present would show something the window does not show yet: a newer ready frame, a
// full-screen request, a reshape, a picture held back during a pause, render commands due.
bool present_wanted();
void window_reshaped(int width, int height);
// freeglut's window status callback, reduced to whether any of the window can be seen. The
// window system makes no display calls while the window is covered or minimised, so a window
// that becomes visible again is drawn at once.
void window_visibility_changed(bool visible);
// The viewport for the frame, window and setting now.
void compute_viewport();
void toggle_full_screen(); // Alt+Enter (window thread, from key_down)

struct window_rect {
    int32_t x1, y1, x2, y2;
};
window_rect map_rect_to_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Presenter state. Window thread only.
struct presenter_state {
    bool in_present = false;
    int64_t last_rendered_order = 0;
    int32_t software_screen_hardware_frame = 0; // hardware image of the shown frame
    int32_t frame_width = 0;
    int32_t frame_height = 0;
    int32_t window_width = 640;
    int32_t window_height = 400;
    // The size to give the window back when full screen ends (the size it had before).
    int32_t windowed_width = 640;
    int32_t windowed_height = 400;
    bool redraw_needed = false;
    // Whole presents still due after the window changed size. The GL learns the window's new
    // size at a swap: the first whole picture after the change may be drawn at the old size
    // and lands misplaced, and the back buffer is made anew; the second is drawn right.
    int32_t whole_presents_due = 0;
    bool swap_held = false; // the last picture drawn was not swapped in (paused)
    screen_setting setting;
    std::optional<screen_mode> mode_request; // Alt+Enter's mode, taken at the next present
    double refresh_rate = 60.0;
    int32_t letterbox_image = 0; // 1 x 1 black image for the bars, made once
    // For presenting only what changed: the order of the frame whose pixels the software
    // screen's texture holds, and whether the back buffer holds the picture the window shows
    // (after a copy to the window, or a swap that reports a back buffer of age 1).
    int64_t uploaded_order = 0;
    bool back_buffer_current = false;
    // A copy of the pixels the texture holds: a frame's changed rows are compared with it to
    // find their changed columns, so that a scaled picture draws and copies only those.
    std::vector<uint32_t> uploaded_pixels;
    viewport view; // recomputed on every whole present
};

extern presenter_state presenter;

// Start-up and fresh tests: every field back to its start value, the render-command list
// made empty.
void init_presenter();

// Render commands (HGC records). Only the hardware-image and GL drawing facilities queue
// them; the game queues none, so the presenter walks an empty list.
struct hgc_record {
    int64_t order; // build order current when the command was queued
    int32_t next;  // next command's handle, 0 at the end of the chain
    int32_t layer; // 2 or 4
    int32_t kind;  // hgc_free_image or a drawing command
    int32_t image; // image handle the command works on
    int32_t done;
};
constexpr int32_t hgc_free_image = 1;

struct render_command_list_state {
    int32_t first = 0;         // head of the chain
    int32_t last = 0;          // tail, where commands are queued
    int32_t last_executed = 0; // where the next walk starts (after it)
};
extern render_command_list_state render_commands;
class handle_list;
handle_list& render_command_list();
// Appends a command stamped with the current build order (window thread).
int32_t queue_render_command(int32_t layer, int32_t kind, int32_t image);
// Runs the commands of one layer pass (2 or 4); the first pass also skips stale ones.
void run_render_commands(int32_t layer);
// True while the list holds a command after the last one executed.
bool render_commands_waiting();

} // namespace gh
