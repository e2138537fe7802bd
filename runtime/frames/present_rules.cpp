/*
 * Works out the presenter's choices from plain numbers and flags: the next Alt+Enter setting, the
 * viewport for the picture, the kind of present, the rectangles that differ between two pictures,
 * and the window rectangle a frame rectangle covers. fit_picture fills in the viewport's scales.
 * changed_band then uses those scales to map frame pixels to window pixels, turning y into a
 * bottom-left origin for GL.
 */
#include "runtime/frames/present_rules.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace gh {

screen_setting next_in_alt_enter_cycle(screen_setting current) {
    // E.g. {windowed, smooth} is not in the table, so the second loop matches {windowed, false} at
    // index 0 and returns {stretched, false}.
    constexpr int32_t count = sizeof alt_enter_cycle / sizeof alt_enter_cycle[0];
    for (int32_t i = 0; i < count; ++i)
        if (alt_enter_cycle[i] == current) return alt_enter_cycle[(i + 1) % count];
    // A setting outside the cycle (a window with smoothing) goes on from its mode's first.
    for (int32_t i = 0; i < count; ++i)
        if (alt_enter_cycle[i].mode == current.mode) return alt_enter_cycle[(i + 1) % count];
    return alt_enter_cycle[0];
}

namespace {

// Integer halving puts an odd leftover pixel on the right or bottom; e.g. width 1280 in a 1366
// window gives x1 43 and x2 1322.
viewport centred(int32_t width, int32_t height, int32_t window_width, int32_t window_height) {
    viewport view;
    view.x1 = (window_width - width) / 2;
    view.y1 = (window_height - height) / 2;
    view.x2 = view.x1 + width - 1;
    view.y2 = view.y1 + height - 1;
    return view;
}

// The largest picture of the frame's aspect that the window holds, centred.
viewport aspect_kept(int32_t frame_width, int32_t frame_height, int32_t window_width,
                     int32_t window_height) {
    const float window_aspect =
        static_cast<float>(window_width) / static_cast<float>(window_height);
    const float frame_aspect = static_cast<float>(frame_width) / static_cast<float>(frame_height);
    // The window is wider than the frame, so the picture takes the full height and bars go left
    // and right; e.g. a 640x400 frame (1.6) in 1920x1080 gives w 1728, x1 96 and x2 1823.
    if (window_aspect > frame_aspect) {
        const auto w = static_cast<int32_t>(static_cast<float>(window_height) * frame_aspect);
        viewport view = centred(w, window_height, window_width, window_height);
        // When just one of window_width and w is odd, this x1 lies one pixel right of centred's;
        // e.g. 1920 and 1727 give 97 rather than 96.
        view.x1 = window_width / 2 - w / 2; // as full screen always placed it
        view.x2 = view.x1 + w - 1;
        return view;
    }
    if (window_aspect < frame_aspect) {
        // The window is taller than the frame, so the picture takes the full width and the bars go
        // above and below.
        const auto h = static_cast<int32_t>(static_cast<float>(window_width) / frame_aspect);
        viewport view = centred(window_width, h, window_width, window_height);
        view.y1 = window_height / 2 - h / 2;
        view.y2 = view.y1 + h - 1;
        return view;
    }
    return centred(window_width, window_height, window_width, window_height);
}

} // namespace

viewport fit_picture(int32_t frame_width, int32_t frame_height, int32_t window_width,
                     int32_t window_height, screen_setting setting) {
    viewport view;
    // Any size of zero or less gives the default origin, the frame's size (at least 1 x 1) and
    // scale 1, and skips every division by these sizes below.
    if (frame_width <= 0 || frame_height <= 0 || window_width <= 0 || window_height <= 0) {
        view.x2 = std::max(frame_width, 1) - 1;
        view.y2 = std::max(frame_height, 1) - 1;
        return view;
    }
    // A window of the frame's exact size gets scale 1, unsmoothed, so setting.smooth has no effect
    // here.
    if (frame_width == window_width && frame_height == window_height) {
        view.x2 = frame_width - 1;
        view.y2 = frame_height - 1;
        return view; // pixel for pixel, whatever the setting
    }
    switch (setting.mode) {
    case screen_mode::stretched:
        view = centred(window_width, window_height, window_width, window_height);
        view.smooth = setting.smooth;
        break;
    case screen_mode::aspect_kept:
        view = aspect_kept(frame_width, frame_height, window_width, window_height);
        view.smooth = setting.smooth;
        break;
    case screen_mode::windowed: {
        // E.g. a 640x400 frame in 1920x1080 gives min(3, 2) = 2, so 1280x800 at x1 320, y1 140,
        // sharp; in 1366x768 the value is min(2, 1) = 1, so the picture keeps its aspect and is
        // smoothed.
        const int32_t whole = std::min(window_width / frame_width, window_height / frame_height);
        if (whole >= 2) {
            view = centred(frame_width * whole, frame_height * whole, window_width, window_height);
        } else {
            view = aspect_kept(frame_width, frame_height, window_width, window_height);
            view.smooth = true;
        }
        break;
    }
    }
    // The scales come from the viewport's actual width and height, so truncation in aspect_kept
    // carries into them; e.g. 1728 / 640 = 2.7.
    view.scale_x = static_cast<float>(view.width()) / static_cast<float>(frame_width);
    view.scale_y = static_cast<float>(view.height()) / static_cast<float>(frame_height);
    return view;
}

window_size starting_window_size(int32_t scale, int32_t frame_width, int32_t frame_height,
                                 int32_t screen_width, int32_t screen_height) {
    // The clamp to 1 comes before the screen cap and again after it; e.g. scale 3, frame 640x400,
    // screen 1366x768 gives min(2, 1) = 1, so 640x400.
    scale = std::max(scale, 1);
    if (screen_width > 0 && screen_height > 0)
        scale = std::min(scale, std::min(screen_width / frame_width, screen_height / frame_height));
    scale = std::max(scale, 1);
    return {frame_width * scale, frame_height * scale};
}

present_kind choose_present(const present_facts& f) {
    const bool band_possible = f.new_frame && f.asked_by_new_frame && !f.window_exposed &&
                               !f.picture_unshown && !f.paused && !f.commands_waiting &&
                               !f.settings_pending && f.texture_fits;
    if (!band_possible) return present_kind::whole_frame;
    // A presenter that fell behind (a slow whole present at a large size) would otherwise draw
    // whole frames for ever, each one making it fall behind again.
    if (!f.follows_upload) return present_kind::changed_somewhere;
    // A top greater than the bottom means no row was drawn anew; the default 0 and -1 is that
    // case.
    if (f.damage_top > f.damage_bottom) return present_kind::nothing_changed;
    // Damage reaching outside rows 0 to frame_height - 1 cannot be shown as a band, so the whole
    // frame goes.
    if (f.damage_top < 0 || f.damage_bottom >= f.frame_height) return present_kind::whole_frame;
    return present_kind::changed_rows;
}

changed_areas find_changed_areas(const uint32_t* before, const uint32_t* after, int32_t width,
                                 int32_t top, int32_t bottom) {
    changed_areas found;
    for (int32_t y = top; y <= bottom; ++y) {
        const uint32_t* old_row = before + static_cast<std::size_t>(y) * width;
        const uint32_t* new_row = after + static_cast<std::size_t>(y) * width;
        const auto first = std::mismatch(old_row, old_row + width, new_row);
        if (first.first == old_row + width) continue; // the row is the same
        // The mismatch shows this row differs, so the backward scan stops at or after the first
        // differing pixel.
        int32_t last = width - 1;
        while (old_row[last] == new_row[last])
            --last;
        const auto left = static_cast<int32_t>(first.first - old_row);
        frame_rect* area = found.count > 0 ? &found.area[found.count - 1] : nullptr;
        // A new rectangle starts only when the row lies more than area_gap rows below the last one
        // and a slot is free; otherwise the last one widens. E.g. differing rows 10 and 30 (gap
        // 20) give two rectangles, while rows 10 and 20 give one.
        if (!area || (y - area->bottom > area_gap && found.count < max_areas)) {
            found.area[found.count++] = frame_rect{left, y, last, y};
            continue;
        }
        area->left = std::min(area->left, left);
        area->right = std::max(area->right, last);
        area->bottom = y;
    }
    return found;
}

namespace {

// The window pixels [first, last] that frame pixels from..to cover at the scale, from the
// viewport's edge at origin.
void map_span(int32_t from, int32_t to, double scale, int32_t origin, int32_t& first,
              int32_t& last) {
    // Frame pixel i covers window pixels [origin + i * scale, origin + (i + 1) * scale).
    first = origin + static_cast<int32_t>(std::floor(from * scale));
    // The end at to + 1 is rounded up so that a partly covered window pixel counts; e.g. scale
    // 2.5, frame pixels 1 to 2 give first floor(2.5) = 2 and last ceil(7.5) - 1 = 7.
    last = origin + static_cast<int32_t>(std::ceil((to + 1) * scale)) - 1;
}

} // namespace

gl_rect changed_band(const viewport& view, int32_t window_height, int32_t frame_width,
                     int32_t frame_height, frame_rect changed) {
    // Linear filtering blends each pixel with its neighbours, so the rectangle grows by one frame
    // pixel on each side, kept inside the frame.
    if (view.smooth) {
        changed.left = std::max(0, changed.left - 1);
        changed.right = std::min(frame_width - 1, changed.right + 1);
        changed.top = std::max(0, changed.top - 1);
        changed.bottom = std::min(frame_height - 1, changed.bottom + 1);
    }
    int32_t x1, x2, y1, y2;
    map_span(changed.left, changed.right, view.scale_x, view.x1, x1, x2);
    map_span(changed.top, changed.bottom, view.scale_y, view.y1, y1, y2);
    // The rounding in map_span can reach past the viewport, so the span is clipped to it.
    x1 = std::max(x1, view.x1);
    x2 = std::min(x2, view.x2);
    y1 = std::max(y1, view.y1);
    y2 = std::min(y2, view.y2);
    // When nothing is left, the result is a zero-size rectangle at the viewport's corner.
    if (x2 < x1 || y2 < y1) return {view.x1, window_height - 1 - view.y1, 0, 0};
    // The window's y runs downwards but GL's runs upwards, so the bottom edge is window_height - 1
    // - y2; e.g. height 1080, y1 140, y2 939 give y 140 and height 800.
    return {x1, window_height - 1 - y2, x2 - x1 + 1, y2 - y1 + 1};
}

} // namespace gh
