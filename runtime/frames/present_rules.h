// The presenter's decisions as plain functions of plain values: which screen setting Alt+Enter
// leads to, where the picture sits in the window, whether a frame is shown by its changed rows
// or whole, and which window rectangle those rows cover. No GL here, so tests state the rules
// as tables and a change of GL calls cannot change them.
#pragma once
#include <cstdint>

namespace gh {

// How the picture fills the screen. The values are the ones the full-screen settings table
// uses.
enum class screen_mode : int32_t {
    windowed = 0,
    stretched = 1,   // full screen, the whole screen, aspect ignored
    aspect_kept = 2, // full screen, the largest picture of the frame's aspect, bars around it
};

struct screen_setting {
    screen_mode mode = screen_mode::windowed;
    bool smooth = false; // filtered (linear) scaling instead of sharp (nearest) pixels
    bool operator==(const screen_setting&) const = default;
};

// Alt+Enter steps through these in order and comes back to the first.
inline constexpr screen_setting alt_enter_cycle[] = {
    {screen_mode::windowed, false},   {screen_mode::stretched, false},
    {screen_mode::stretched, true},   {screen_mode::aspect_kept, false},
    {screen_mode::aspect_kept, true},
};
screen_setting next_in_alt_enter_cycle(screen_setting current);

// Where the picture lies in the window: inclusive window pixels, origin top left.
struct viewport {
    int32_t x1 = 0, y1 = 0, x2 = 639, y2 = 399;
    float scale_x = 1.0f, scale_y = 1.0f;
    bool smooth = false;
    int32_t width() const { return x2 - x1 + 1; }
    int32_t height() const { return y2 - y1 + 1; }
};

// Full screen follows the setting. A window (of any size the window manager or the player
// gave it) shows the largest whole-number scale that fits, sharp and centred; when no whole
// number above 1 fits, the largest picture of the frame's aspect, smoothed.
viewport fit_picture(int32_t frame_width, int32_t frame_height, int32_t window_width,
                     int32_t window_height, screen_setting setting);

// The window's size at start-up: `scale` times the frame, at most the largest whole multiple
// the screen holds, at least 1 times (a screen of unknown size, 0 x 0, caps nothing).
struct window_size {
    int32_t width = 640, height = 400;
    bool operator==(const window_size&) const = default;
};
window_size starting_window_size(int32_t scale, int32_t frame_width, int32_t frame_height,
                                 int32_t screen_width, int32_t screen_height);

// What a present has to do with a frame.
enum class present_kind {
    whole_frame,  // upload, draw and swap the whole picture
    changed_rows, // upload, draw and show only the band of rows the builder drew
    // The frame follows a frame the presenter skipped: compared whole with the uploaded
    // picture, only what differs is uploaded, drawn and shown.
    changed_somewhere,
    nothing_changed, // the window shows this picture already
};

// What the presenter knows when it decides.
struct present_facts {
    bool new_frame = false;         // another frame than the one shown
    bool asked_by_new_frame = true; // the display call came through the window wake
    bool window_exposed = false;    // the window system uncovered part of the window
    bool picture_unshown = false;   // a picture drawn during a pause still waits for its swap
    bool paused = false;
    bool commands_waiting = false; // render commands due for this frame
    bool settings_pending = false; // a full-screen request or a redraw (reshape, smoothing)
    bool follows_upload = false;   // the frame was copied from the one the texture holds
    bool texture_fits = false;     // the texture and the viewport are of the frame's size
    int32_t frame_height = 400;
    int32_t damage_top = 0, damage_bottom = -1; // rows drawn anew; top > bottom for none
};
present_kind choose_present(const present_facts& facts);

// A rectangle in window pixels with the origin at the bottom left, as glScissor and the copy
// to the window take it.
struct gl_rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const gl_rect&) const = default;
};
// A rectangle of frame pixels, inclusive, origin top left.
struct frame_rect {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left || bottom < top; }
    bool operator==(const frame_rect&) const = default;
};
// What differs between two pictures in rows top..bottom (both `width` pixels a row), as
// rectangles from the top down: differing rows with fewer than area_gap rows between share a
// rectangle, rows farther apart (the countdown and the echo) get one each, so that the rows
// between are not drawn and copied at a large scale. No rectangle when nothing differs; the
// last of max_areas takes in every row below it.
constexpr int32_t area_gap = 16; // one text row of the 8 x 16 font
constexpr int32_t max_areas = 4;
struct changed_areas {
    frame_rect area[max_areas];
    int32_t count = 0;
    bool empty() const { return count == 0; }
};
changed_areas find_changed_areas(const uint32_t* before, const uint32_t* after, int32_t width,
                                 int32_t top, int32_t bottom);
// The window rectangle that holds every pixel drawn from the frame rectangle through the
// viewport. Smoothed scaling also reads the neighbouring pixel on each side.
gl_rect changed_band(const viewport& view, int32_t window_height, int32_t frame_width,
                     int32_t frame_height, frame_rect changed);

} // namespace gh
