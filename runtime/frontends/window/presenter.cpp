#include "runtime/frontends/window/presenter.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/frontends/window/gl_backend.h"
#include "runtime/frontends/window/gl_state.h"
#include "runtime/frontends/window/handle_list.h"
#include "runtime/frontends/window/hardware_image.h"
#include "runtime/frontends/window/window_wake.h"
#include "runtime/platform/clock.h"

namespace gh {

presenter_state presenter;
render_command_list_state render_commands;

namespace {

// The redisplay tick's interval while new frames wake the window themselves.
constexpr uint32_t safety_tick_ms = 250;

// A swap tells the GL the window's size; the whole picture after it is drawn at that size.
constexpr int32_t whole_presents_after_resize = 2;

std::unique_ptr<handle_list> command_list;

} // namespace

namespace {

frame_choice choose_frame() {
    frame_choice result;
    while (!take_newest_frame(look_at_ring(), result)) {
    }
    return result;
}

// A new frame of the shown image's size goes into the same texture: one upload of its pixels,
// without freeing a texture and allocating another 30 times a second.
bool reuse_texture_for(const software_frame& frame, int32_t handle) {
    const hardware_image* image = hardware_image_record(handle);
    return image && image->width == frame.width && image->height == frame.height &&
           replace_hardware_img_pixels(handle, frame.pixels);
}

void draw_software_screen(const software_frame& frame, bool is_new) {
    int32_t& handle = presenter.software_screen_hardware_frame;
    if (is_new && handle != 0 && reuse_texture_for(frame, handle)) is_new = false;
    if (is_new && handle != 0 && hardware_image_record(handle)) {
        free_hardware_img(handle);
        handle = 0;
    }
    if (is_new || !hardware_image_record(handle))
        handle = new_hardware_img(frame.width, frame.height, frame.pixels, 0);
    if (handle == 0) {
        alert_message("Invalid software_screen_hardware_frame!!");
        return;
    }
    const hardware_image* image = hardware_image_record(handle);
    if (!image) {
        alert_message("Invalid software_screen_hardware_frame!");
        return;
    }
    draw_image_quad(0, 0, presenter.frame_width - 1, presenter.frame_height - 1, handle, 0, 0, 0,
                    image->width - 1, image->height - 1, 0, presenter.view.smooth);
    flush_quads();
}

// Black over whatever lies outside the viewport: bars left and right the window's height,
// above and below the picture's width. The bars are placed in window pixels so that they end
// exactly at the viewport's edge: rounding a frame-space bar through the scale would let the
// left bar cover the picture's first window column.
void draw_letterbox_bars() {
    const presenter_state& p = presenter;
    const viewport& v = p.view;
    const bool left = v.x1 > 0, right = v.x2 < p.window_width - 1;
    const bool above = v.y1 > 0, below = v.y2 < p.window_height - 1;
    if (!left && !right && !above && !below) return;
    if (!hardware_image_record(p.letterbox_image)) {
        const uint32_t black = 0xFF000000u;
        presenter.letterbox_image = new_hardware_img(1, 1, &black, 0);
        if (!p.letterbox_image) return;
    }
    const auto bar = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        draw_image_quad_window_pixels(x1, y1, x2, y2, p.letterbox_image, 0, 0, 0, 0, 0, 0);
    };
    if (left) bar(0, 0, v.x1 - 1, p.window_height - 1);
    if (right) bar(v.x2 + 1, 0, p.window_width - 1, p.window_height - 1);
    if (above) bar(v.x1, 0, v.x2, v.y1 - 1);
    if (below) bar(v.x1, v.y2 + 1, v.x2, p.window_height - 1);
    flush_quads();
}

// Presenting only what changed ---------------------------------------------------------------
// A text screen changes a few cells at a time (the countdown, the echo). When the back buffer
// still holds the picture on the screen, only the rows the builder drew are uploaded, and only
// the columns of them that differ from the uploaded picture are drawn (scissored to their
// rectangle in the window, at whatever scale) and copied to the window. choose_present says
// when; anything else takes the whole-frame path.

void swap_whole_frame() {
    window_backend& window = window_system();
    window.swap_buffers();
    presenter.back_buffer_current = window.back_buffer_age() == 1;
}

// Shows what the back buffer holds: a copy of the rectangle where the GL offers one (the back
// buffer then stays as it is), else a swap of the whole frame. True for a copy.
bool show_back_buffer(const gl_rect& band) {
    window_backend& window = window_system();
    if (window.copy_to_window(band.x, band.y, band.width, band.height)) {
        presenter.back_buffer_current = true;
        return true;
    }
    swap_whole_frame();
    return false;
}

// Uploads the rows of an area and keeps the copy of the uploaded picture in step.
bool upload_area(const software_frame& frame, const frame_rect& area) {
    presenter_state& p = presenter;
    if (!replace_hardware_img_rows(p.software_screen_hardware_frame, frame.pixels, area.top,
                                   area.bottom))
        return false;
    const std::size_t first = static_cast<std::size_t>(area.top) * frame.width;
    const std::size_t count = static_cast<std::size_t>(area.bottom - area.top + 1) * frame.width;
    std::copy_n(frame.pixels + first, count,
                p.uploaded_pixels.begin() + static_cast<std::ptrdiff_t>(first));
    return true;
}

// True when the frame was shown by its changed areas alone (rows top..bottom compared). The
// areas are drawn alone when the back buffer holds the picture on the screen; otherwise (after
// a whole swap, which leaves the back buffer undefined) the whole picture is drawn once and
// still only the areas are copied.
bool present_changed_rows(const software_frame& frame, int32_t top, int32_t bottom) {
    presenter_state& p = presenter;
    const std::size_t pixel_count = static_cast<std::size_t>(frame.width) * frame.height;
    if (p.uploaded_pixels.size() != pixel_count) return false;
    const changed_areas changed =
        find_changed_areas(p.uploaded_pixels.data(), frame.pixels, frame.width, top, bottom);
    if (changed.empty()) { // drawn again the same: the window shows this picture already
        p.uploaded_order = frame.order();
        return true;
    }
    gl_rect bands[max_areas];
    for (int32_t i = 0; i < changed.count; ++i) {
        if (!upload_area(frame, changed.area[i])) return false;
        bands[i] =
            changed_band(p.view, p.window_height, frame.width, frame.height, changed.area[i]);
    }
    p.uploaded_order = frame.order();
    gl_backend& api = gl();
    set_render_dest(0);
    const hardware_image* image = hardware_image_record(p.software_screen_hardware_frame);
    const auto draw_picture = [&] {
        api.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_image_quad(0, 0, p.frame_width - 1, p.frame_height - 1,
                        p.software_screen_hardware_frame, 0, 0, 0, image->width - 1,
                        image->height - 1, 0, p.view.smooth);
        flush_quads();
    };
    if (p.back_buffer_current) {
        api.enable(GL_SCISSOR_TEST);
        for (int32_t i = 0; i < changed.count; ++i) {
            api.scissor(bands[i].x, bands[i].y, bands[i].width, bands[i].height);
            draw_picture();
        }
        api.disable(GL_SCISSOR_TEST);
    } else {
        draw_picture();
    }
    // A copy that fails swaps the whole back buffer, which then holds every area.
    for (int32_t i = 0; i < changed.count; ++i)
        if (!show_back_buffer(bands[i])) break;
    return true;
}

// The facts choose_present decides on, as the presenter sees them now. Takes the window
// wake's request and expose marks.
present_facts facts_for(const software_frame& frame, const frame_choice& choice) {
    const presenter_state& p = presenter;
    const hardware_image* image = hardware_image_record(p.software_screen_hardware_frame);
    present_facts facts;
    facts.new_frame = choice.chosen != choice.previously_shown;
    // A display call that a new frame asked for (through the window wake) may show the changed
    // rows alone; any other (the window system's, after an uncovering) draws the whole picture.
    facts.asked_by_new_frame = platform::take_window_redraw_request();
    facts.window_exposed = platform::take_window_exposed() || p.whole_presents_due > 0;
    facts.paused = shared.paused.load() != 0;
    facts.picture_unshown = p.swap_held && !facts.paused;
    facts.commands_waiting = render_commands_waiting();
    facts.settings_pending = p.mode_request.has_value() || p.redraw_needed;
    facts.follows_upload = frame.damage_base != 0 && frame.damage_base == p.uploaded_order;
    facts.texture_fits = image && image->width == frame.width && image->height == frame.height &&
                         frame.width == p.frame_width && frame.height == p.frame_height;
    facts.frame_height = frame.height;
    facts.damage_top = frame.damage_top;
    facts.damage_bottom = frame.damage_bottom;
    return facts;
}

// Carries out an Alt+Enter mode request: full screen from the window remembers the window's
// size, and the window comes back at that size.
void take_mode_request() {
    presenter_state& p = presenter;
    if (!p.mode_request) return;
    window_backend& window = window_system();
    const screen_mode wanted = *p.mode_request;
    p.mode_request.reset();
    if (wanted == screen_mode::windowed) {
        if (p.setting.mode != screen_mode::windowed)
            window.reshape_window(p.windowed_width, p.windowed_height);
    } else if (p.setting.mode == screen_mode::windowed) {
        p.windowed_width = p.window_width;
        p.windowed_height = p.window_height;
        window.full_screen();
    }
    p.setting.mode = wanted;
}

} // namespace

void init_presenter() {
    presenter = presenter_state{};
    display_settings_changed.store(0);
    render_commands = render_command_list_state{};
    command_list = new_list(sizeof(hgc_record));
}

handle_list& render_command_list() {
    if (!command_list) command_list = new_list(sizeof(hgc_record));
    return *command_list;
}

bool present_wanted() {
    const presenter_state& p = presenter;
    if (p.mode_request || p.redraw_needed || p.whole_presents_due > 0) return true;
    // A picture drawn during a pause was never swapped in: the first present after shows it.
    if (p.swap_held && !shared.paused.load()) return true;
    // A build that made no frame moves last_built_order too; drawing the same texture again
    // for it would cost a full draw and swap per build cycle (some 30 a second while a screen
    // waits) for an unchanged picture. It only matters when render commands wait for the new
    // order.
    if (p.last_rendered_order != last_built_order.load() && render_commands_waiting()) return true;
    const ring_view seen = look_at_ring();
    int64_t shown = 0;
    for (const frame_status& slot : seen.slots)
        if (slot.state == frame_state::shown) shown = slot.order;
    for (const frame_status& slot : seen.slots)
        if (slot.state == frame_state::ready && slot.order > shown) return true;
    return false;
}

void redisplay_tick(int) {
    window_backend& window = window_system();
    if (present_wanted()) window.post_redisplay();
    if (platform::window_wake_running()) {
        // Every finished frame asks for its own present, and a resize or Alt+Enter asks too:
        // the tick is only a safety net, and a waiting screen is not woken 60 times a second.
        window.arm_timer(safety_tick_ms, redisplay_tick, 0);
        return;
    }
    int32_t interval = static_cast<int32_t>(1000.0 / presenter.refresh_rate);
    platform::sleep_ms(4);
    interval -= 4;
    if (interval <= 0) interval = 1;
    window.arm_timer(static_cast<uint32_t>(interval), redisplay_tick, 0);
}

void window_reshaped(int width, int height) {
    presenter.window_width = width;
    presenter.window_height = height;
    presenter.redraw_needed = true;
    presenter.whole_presents_due = whole_presents_after_resize;
    // The next draw sets the projection up for the new size; the window is drawn at once, not
    // at the next (slow) tick.
    gl_cache.projection = gl_projection::none;
    window_system().post_redisplay();
}

void window_visibility_changed(bool visible) {
    if (!visible) return;
    // freeglut makes no display call while the window is hidden, whatever was posted: draw
    // as soon as it can be seen again.
    presenter.redraw_needed = true;
    window_system().post_redisplay();
}

void compute_viewport() {
    presenter_state& p = presenter;
    p.view = fit_picture(p.frame_width, p.frame_height, p.window_width, p.window_height, p.setting);
}

window_rect map_rect_to_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const presenter_state& p = presenter;
    // nearbyint rounds halves to even in the default rounding mode.
    const viewport& v = p.view;
    int32_t X1 = static_cast<int32_t>(std::nearbyint(static_cast<float>(x1) * v.scale_x)) + v.x1;
    int32_t Y1 = static_cast<int32_t>(std::nearbyint(static_cast<float>(y1) * v.scale_y)) + v.y1;
    int32_t w = static_cast<int32_t>(static_cast<float>(std::abs(x2 - x1) + 1) * v.scale_x + 0.99f);
    int32_t h = static_cast<int32_t>(static_cast<float>(std::abs(y2 - y1) + 1) * v.scale_y + 0.99f);
    return {X1, Y1, X1 + w - 1, Y1 + h - 1};
}

void toggle_full_screen() {
    presenter_state& p = presenter;
    // Smoothing changes at once; the mode waits for the next present. A request not yet taken
    // is replaced, and stepping back to the current mode cancels it, so quick presses never
    // leave a stale request behind.
    const screen_setting next =
        next_in_alt_enter_cycle({p.mode_request.value_or(p.setting.mode), p.setting.smooth});
    p.setting.smooth = next.smooth;
    if (next.mode != p.setting.mode)
        p.mode_request = next.mode;
    else
        p.mode_request.reset();
    display_settings_changed.store(1);
    // A change of smoothing alone makes no request and no new frame: draw again for it.
    p.redraw_needed = true;
    window_system().post_redisplay();
}

bool render_commands_waiting() {
    if (render_commands.first == 0) return false;
    if (render_commands.last_executed == 0) return true;
    const auto* last =
        list_get_as<hgc_record>(render_command_list(), render_commands.last_executed);
    // A broken chain is reported by the walk, so it counts as waiting.
    return !last || last->next != 0;
}

namespace {

// Shows the frame without drawing the whole picture when that is enough: nothing when nothing
// changed, else only the rows that changed. False when the whole picture must be drawn.
bool present_without_redraw(const software_frame& frame, const frame_choice& choice) {
    const present_kind kind = choose_present(facts_for(frame, choice));
    switch (kind) {
    case present_kind::nothing_changed:
        presenter.uploaded_order = frame.order();
        return true;
    case present_kind::changed_rows:
        return present_changed_rows(frame, frame.damage_top, frame.damage_bottom);
    case present_kind::changed_somewhere:
        return present_changed_rows(frame, 0, frame.height - 1);
    case present_kind::whole_frame:
        break;
    }
    return false;
}

// Before a whole redraw: the window's size and mode brought up to the frame and the requests.
// A frame of another size asks for a window of its size; a window of any other size is the
// window manager's or the player's and is kept: the picture is scaled into it.
void fit_window_to(const software_frame& frame) {
    presenter_state& p = presenter;
    if (p.setting.mode == screen_mode::windowed && !p.mode_request && p.frame_width != 0 &&
        (frame.width != p.frame_width || frame.height != p.frame_height))
        window_system().reshape_window(frame.width, frame.height);
    p.frame_width = frame.width;
    p.frame_height = frame.height;
    p.redraw_needed = false;
    take_mode_request();
    compute_viewport();
}

// The whole picture: the frame, the render commands' layers, the letterbox bars; swapped at
// once unless a pause holds the picture back.
void draw_whole_picture(const software_frame& frame, const frame_choice& choice) {
    presenter_state& p = presenter;
    set_render_dest(0);
    gl().clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const bool is_new = choice.chosen != choice.previously_shown;
    draw_software_screen(frame, is_new);
    if (is_new || p.uploaded_order != frame.order())
        p.uploaded_pixels.assign(
            frame.pixels, frame.pixels + static_cast<std::size_t>(frame.width) * frame.height);
    p.uploaded_order = frame.order();
    run_render_commands(2);
    run_render_commands(4);
    draw_letterbox_bars();

    p.swap_held = shared.paused.load() != 0;
    // A whole frame is swapped, not copied: the swap follows a window whose size has just
    // changed, which a copy of the old size would not.
    if (p.swap_held) {
        p.back_buffer_current = false;
        return;
    }
    swap_whole_frame();
    if (p.whole_presents_due > 0 && --p.whole_presents_due > 0) window_system().post_redisplay();
}

} // namespace

void present_frame() {
    presenter_state& p = presenter;
    if (p.in_present) return;
    p.in_present = true;
    if (platform::take_window_resized()) p.whole_presents_due = whole_presents_after_resize;
    const frame_choice choice = choose_frame();
    if (choice.chosen >= 0) {
        const software_frame& frame = frame_ring[choice.chosen];
        const int64_t built = last_built_order.load();
        if (!present_without_redraw(frame, choice)) {
            fit_window_to(frame);
            draw_whole_picture(frame, choice);
        }
        p.last_rendered_order = built;
    }
    p.in_present = false;
}

int32_t queue_render_command(int32_t layer, int32_t kind, int32_t image) {
    handle_list& list = render_command_list();
    int32_t handle = list_add(list);
    auto* command = list_get_as<hgc_record>(list, handle);
    if (!command) return 0;
    command->order = last_built_order.load();
    command->layer = layer;
    command->kind = kind;
    command->image = image;
    if (auto* tail = list_get_as<hgc_record>(list, render_commands.last))
        tail->next = handle;
    else
        render_commands.first = handle;
    render_commands.last = handle;
    return handle;
}

namespace {

void execute_command(hgc_record& command) {
    // Drawing commands belong to facilities this program does not use; only the release of
    // an image has an effect here.
    if (command.kind == hgc_free_image && hardware_image_record(command.image))
        free_hardware_img(command.image);
}

// A broken chain stops the list for the rest of the present.
bool command_chain_broken = false;

} // namespace

void run_render_commands(int32_t layer) {
    handle_list& list = render_command_list();
    int64_t current = last_built_order.load();
    if (layer == 2) {
        command_chain_broken = false;
        if (render_commands.last_executed != 0 && !list_get(list, render_commands.last_executed)) {
            alert_message("Rendering: Last HGC is NULL!");
            command_chain_broken = true;
            return;
        }
    }
    if (command_chain_broken) return;

    int32_t handle = render_commands.first;
    if (auto* last = list_get_as<hgc_record>(list, render_commands.last_executed))
        handle = last->next;
    int64_t first_order_run = -1;
    while (handle != 0) {
        auto* command = list_get_as<hgc_record>(list, handle);
        if (!command) {
            alert_number(static_cast<int32_t>(current));
            alert_number(static_cast<int32_t>(first_order_run));
            alert_number(handle);
            alert_message("Renderer: Command does not exist.");
            command_chain_broken = true;
            return;
        }
        if (first_order_run < 0) first_order_run = command->order;
        if (command->order < current) {
            if (layer == 2) {
                // Stale: skipped, but a release still happens.
                if (command->kind == hgc_free_image) execute_command(*command);
                command->done = 1;
                render_commands.last_executed = handle;
            }
        } else if (command->order == current) {
            if (command->layer == layer && !command->done) {
                execute_command(*command);
                command->done = 1;
            }
        } else {
            break;
        }
        handle = command->next;
    }
}

} // namespace gh
