/*
 * Remembers in gl_cache the GL state last set (target, projection, bound image, blending, depth
 * and cull modes) and, on each image record, its filter and wrap settings, so that repeated
 * settings make no GL call. Textured quads gather in quads and go to GL in one draw. Each setter
 * returns early when the cached value matches. Otherwise it first flushes the queued triangles,
 * since they must draw under the state they were queued with. queue_image_quad picks target,
 * projection, texture and modes in that order, then appends two triangles. reset_gl_state_cache
 * forgets the cache and drops the batch without drawing it.
 */
#include "runtime/frontends/window/gl_state.h"

#include <GL/gl.h>

#include <utility>

#include "runtime/core/shared_words.h"
#include "runtime/frontends/window/gl_backend.h"
#include "runtime/frontends/window/hardware_image.h"
#include "runtime/frontends/window/presenter.h"

namespace gh {

// A cached value equal to the one requested means GL already holds it and the call is skipped.
gl_state_cache gl_cache;
// Vertex and texture-coordinate floats waiting for flush_quads.
quad_batch quads;

namespace {

// The bound image's record carries its filter and wrap settings.
hardware_image* bound_record() {
    // Handles 0 and -1 have no record, so filter and wrap are then sent without being cached.
    return gl_cache.bound_image > 0 ? hardware_image_record(gl_cache.bound_image) : nullptr;
}

// Setting 1 means linear, and texture_kind 2 forces linear whatever the setting. Anything else is
// nearest.
int32_t filter_value(int32_t setting, const hardware_image* image) {
    if (setting == 1 || (image && image->texture_kind == 2)) return GL_LINEAR;
    return GL_NEAREST;
}

} // namespace

void reset_gl_state_cache() {
    // Makes no GL call. Queued quads are discarded, not drawn.
    gl_cache = gl_state_cache{};
    quads.vertices.clear();
    quads.tex_coords.clear();
}

void flush_quads() {
    if (quads.vertices.empty()) return;
    gl_backend& api = gl();
    int32_t count;
    // Equal lengths mean two floats per vertex, matching the two texture floats; otherwise each
    // vertex is read as three floats. Example: one quad from queue_image_quad has 12 floats in
    // each list, so count is 6.
    if (quads.vertices.size() == quads.tex_coords.size()) {
        api.vertex_pointer(2, 8, quads.vertices.data());
        api.tex_coord_pointer(2, 8, quads.tex_coords.data());
        count = static_cast<int32_t>(quads.vertices.size() / 2);
    } else {
        api.vertex_pointer(3, 12, quads.vertices.data());
        api.tex_coord_pointer(2, 8, quads.tex_coords.data());
        count = static_cast<int32_t>(quads.vertices.size() / 3);
    }
    api.draw_triangles(count);
    // Cleared after the draw so that the next batch starts empty.
    quads.vertices.clear();
    quads.tex_coords.clear();
}

void set_render_dest(int32_t destination) {
    if (destination == gl_cache.render_dest) return;
    // Queued quads must reach the target they were queued for before it changes.
    flush_quads();
    gl_backend& api = gl();
    // The flat projection depends on the target's size, so it is forgotten and rebuilt by the next
    // set_projection.
    gl_cache.projection = gl_projection::none;
    // -1 only marks the target as unknown, with no GL call, so the next request for any real
    // target goes through.
    if (destination == -1) {
        gl_cache.render_dest = -1;
        return;
    }
    if (destination == 0) {
        // 0 is the window. Framebuffer 0 needs binding only when framebuffer objects exist.
        if (shared.fbo_available.load()) api.bind_framebuffer(0);
        gl_cache.render_dest = 0;
        return;
    }
    hardware_image* image = hardware_image_record(destination);
    if (!image) return; // nothing to draw into; the cache keeps its old destination
    // The image must have its texture before that texture can be attached.
    ensure_texture(destination);
    // On first use as a target, the image gets a framebuffer, which is kept in its record and
    // reused later.
    if (!image->framebuffer) {
        image->framebuffer = api.gen_framebuffer();
        api.bind_framebuffer(image->framebuffer);
        api.attach_color_texture(image->texture);
        api.color(1.0f, 1.0f, 1.0f, 1.0f);
        // Marking the bound image unknown makes the next bind_texture reach GL whatever handle it
        // names.
        gl_cache.bound_image = -1;
    } else {
        api.bind_framebuffer(image->framebuffer);
    }
    gl_cache.render_dest = destination;
}

void set_projection(gl_projection mode) {
    if (mode == gl_cache.projection) return;
    flush_quads();
    gl_backend& api = gl();
    // Puts the fixed-function state back to a known baseline, then clears the whole cache, so the
    // setters that follow reissue their state.
    if (mode == gl_projection::reset) {
        api.disable(GL_TEXTURE_2D);
        api.disable(GL_ALPHA_TEST);
        api.disable(GL_BLEND);
        api.disable(GL_COLOR_MATERIAL);
        api.disable(GL_DEPTH_TEST);
        api.disable(GL_LIGHTING);
        api.depth_mask(true);
        api.front_face(GL_CCW);
        api.cull_face(GL_BACK);
        api.disable(GL_CULL_FACE);
        api.disable_client_state(GL_VERTEX_ARRAY);
        api.disable_client_state(GL_TEXTURE_COORD_ARRAY);
        api.alpha_func(GL_ALWAYS, 0.0f);
        if (shared.fbo_available.load()) api.bind_framebuffer(0);
        api.bind_texture(0);
        api.clear(GL_DEPTH_BUFFER_BIT);
        api.color(1.0f, 1.0f, 1.0f, 1.0f);
        api.matrix_mode(GL_PROJECTION);
        api.load_identity();
        api.matrix_mode(GL_MODELVIEW);
        api.load_identity();
        gl_cache = gl_state_cache{};
        return;
    }
    if (mode == gl_projection::flat) {
        // The texturing and array setup is applied except when the previous projection was
        // perspective.
        if (gl_cache.projection != gl_projection::perspective) {
            api.color(1.0f, 1.0f, 1.0f, 1.0f);
            api.disable(GL_COLOR_MATERIAL);
            api.disable(GL_LIGHTING);
            // set_blend also records blend 1 in the cache, so a following set_blend(1) makes no
            // call.
            set_blend(1);
            api.enable(GL_TEXTURE_2D);
            api.enable_client_state(GL_VERTEX_ARRAY);
            api.enable_client_state(GL_TEXTURE_COORD_ARRAY);
            api.cull_face(GL_BACK);
        }
        // An image target gets a y-up projection sized to the image, and the window gets a y-down
        // one.
        hardware_image* image =
            gl_cache.render_dest > 0 ? hardware_image_record(gl_cache.render_dest) : nullptr;
        if (image) {
            api.matrix_mode(GL_PROJECTION);
            api.load_identity();
            // Example: a 256x128 image maps x 0..256 and y 0..128 onto its whole viewport.
            api.ortho_2d(0, image->width, 0, image->height);
            api.matrix_mode(GL_MODELVIEW);
            api.load_identity();
            api.viewport(0, 0, image->width, image->height);
        } else {
            // y grows downward from the window's top-left corner.
            int32_t width = presenter.window_width;
            int32_t height = presenter.window_height;
            api.matrix_mode(GL_PROJECTION);
            api.load_identity();
            api.ortho(0, width, 0, height, -1, 1);
            api.matrix_mode(GL_MODELVIEW);
            api.load_identity();
            api.scale(1.0f, -1.0f, 1.0f);
            // Together the flip and the shift map y to height - y. Example: with height 480, y 10
            // becomes 470, near the top of the y-up ortho range.
            api.translate(0.0f, static_cast<float>(-height), 0.0f);
            api.viewport(0, 0, width, height);
        }
    }
    // Perspective drawing belongs to facilities this program does not use.
    gl_cache.projection = mode;
}

void bind_texture(int32_t handle) {
    if (handle == gl_cache.bound_image) return;
    flush_quads();
    // -1 only marks no texture as known, with no GL call.
    if (handle == -1) {
        gl_cache.bound_image = -1;
        return;
    }
    hardware_image* image = hardware_image_record(handle);
    // An unknown handle changes nothing, and the cache keeps the old binding.
    if (!image) return;
    ensure_texture(handle);
    gl().bind_texture(image->texture);
    gl_cache.bound_image = handle;
    // Without framebuffer objects the filters are applied again at every bind.
    if (!shared.fbo_available.load()) {
        // -1 matches no setting, so the next set_filter reaches GL.
        image->min_filter_state = -1;
        image->mag_filter_state = -1;
    }
}

void set_filter(int32_t minification, int32_t magnification) {
    hardware_image* image = bound_record();
    // Without a bound record the parameters are always sent, since there is nowhere to cache them.
    if (image && image->min_filter_state == minification &&
        image->mag_filter_state == magnification)
        return;
    flush_quads();
    gl_backend& api = gl();
    // These parameters apply to whichever texture is bound now.
    api.tex_parameter(GL_TEXTURE_MIN_FILTER, filter_value(minification, image));
    api.tex_parameter(GL_TEXTURE_MAG_FILTER, filter_value(magnification, image));
    if (image) {
        image->min_filter_state = minification;
        image->mag_filter_state = magnification;
    }
}

void set_wrap(int32_t wrap) {
    hardware_image* image = bound_record();
    if (image && image->wrap_state == wrap) return;
    flush_quads();
    // 1 repeats, and any other value clamps to the edge.
    int32_t mode = wrap == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl().tex_parameter(GL_TEXTURE_WRAP_S, mode);
    gl().tex_parameter(GL_TEXTURE_WRAP_T, mode);
    if (image) image->wrap_state = wrap;
}

void set_blend(int32_t blend) {
    if (blend == gl_cache.blend) return;
    flush_quads();
    gl_backend& api = gl();
    if (blend == 0) {
        api.disable(GL_BLEND);
    } else {
        api.enable(GL_BLEND);
        // With framebuffer objects, alpha is summed with factors ONE, ONE rather than blended like
        // colour. Without them, the colour factors also apply to alpha.
        if (shared.fbo_available.load())
            api.blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        else
            api.blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    gl_cache.blend = blend;
}

void set_depth_mode(int32_t mode) {
    if (mode == gl_cache.depth_mode) return;
    flush_quads();
    gl_backend& api = gl();
    // Mode 0: no depth test, and the alpha test passes everything. Mode 1: depth test and write,
    // with the alpha test keeping only alpha above 0.001. Any other mode: depth test without
    // writing.
    if (mode == 0) {
        api.disable(GL_DEPTH_TEST);
        api.alpha_func(GL_ALWAYS, 0.0f);
    } else if (mode == 1) {
        api.enable(GL_DEPTH_TEST);
        api.depth_mask(true);
        api.enable(GL_ALPHA_TEST);
        api.alpha_func(GL_GREATER, 0.001f);
    } else {
        api.enable(GL_DEPTH_TEST);
        api.depth_mask(false);
        api.alpha_func(GL_ALWAYS, 0.0f);
    }
    gl_cache.depth_mode = mode;
}

void set_cull_mode(int32_t mode) {
    if (mode == gl_cache.cull_mode) return;
    flush_quads();
    gl_backend& api = gl();
    if (mode == 0) {
        api.disable(GL_CULL_FACE);
    } else {
        // 1 makes clockwise faces the front ones, and any other nonzero value counter-clockwise
        // ones. Back faces are then culled.
        api.front_face(mode == 1 ? GL_CW : GL_CCW);
        api.enable(GL_CULL_FACE);
    }
    gl_cache.cull_mode = mode;
}

namespace {

void queue_image_quad(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t image,
                      int32_t dest, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                      int32_t blend, int32_t smooth, bool map_to_window) {
    // A negative target means the window.
    if (dest < 0) dest = 0;
    // A mirrored destination becomes a mirrored source.
    if (dx2 < dx1) {
        std::swap(dx1, dx2);
        std::swap(sx1, sx2);
    }
    if (dy2 < dy1) {
        std::swap(dy1, dy2);
        std::swap(sy1, sy2);
    }
    // Order matters: set_render_dest forgets the projection, so the flat projection for the new
    // target must be set after it.
    set_render_dest(dest);
    set_projection(gl_projection::flat);
    // Only draws to the window are mapped from program coordinates. Image targets use their own
    // pixels, and window-pixel callers pass false.
    if (dest == 0 && map_to_window) {
        window_rect mapped = map_rect_to_window(dx1, dy1, dx2, dy2);
        dx1 = mapped.x1;
        dy1 = mapped.y1;
        dx2 = mapped.x2;
        dy2 = mapped.y2;
    }
    bind_texture(image);
    const hardware_image* record = hardware_image_record(image);
    // A missing record queues nothing, though the state changes above stay in effect.
    if (!record) return;
    // A nonzero texture_kind divides by the texture's own size rather than the image's.
    float tex_w = static_cast<float>(record->texture_kind ? record->texture_width : record->width);
    float tex_h =
        static_cast<float>(record->texture_kind ? record->texture_height : record->height);
    set_filter(smooth, smooth);
    set_blend(blend);
    // Image quads draw without depth test, culling or wrap.
    set_depth_mode(0);
    set_cull_mode(0);
    set_wrap(0);

    // Inset into the source pixels so that nearest filtering picks each pixel exactly.
    auto inset = [](int32_t a, int32_t b, float size, float& first, float& second) {
        // Example: sx 0..3 on a 4-wide texture gives u 0.0025 to 0.9975, inside the first and last
        // texels. A reversed range starts at the far edge of a.
        if (b >= a) {
            first = (static_cast<float>(a) + 0.01f) / size;
            second = (static_cast<float>(b) + 0.99f) / size;
        } else {
            first = (static_cast<float>(a) + 0.99f) / size;
            second = (static_cast<float>(b) + 0.01f) / size;
        }
    };
    float u_left, u_right, v_top, v_bottom;
    inset(sx1, sx2, tex_w, u_left, u_right);
    inset(sy1, sy2, tex_h, v_top, v_bottom);

    // Destination corners are inclusive pixels, so the right and bottom edges lie one past them:
    // dx 0..9 spans ten pixels.
    float left = static_cast<float>(dx1), right = static_cast<float>(dx2 + 1);
    float top = static_cast<float>(dy1), bottom = static_cast<float>(dy2 + 1);
    // Two triangles, left-top, right-top, left-bottom and then left-bottom, right-top,
    // right-bottom, with texture coordinates in the same order.
    quads.vertices.insert(quads.vertices.end(), {left, top, right, top, left, bottom, left, bottom,
                                                 right, top, right, bottom});
    quads.tex_coords.insert(quads.tex_coords.end(),
                            {u_left, v_top, u_right, v_top, u_left, v_bottom, u_left, v_bottom,
                             u_right, v_top, u_right, v_bottom});
}

} // namespace

void draw_image_quad(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t image,
                     int32_t dest, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                     int32_t blend, int32_t smooth) {
    // Program coordinates, mapped into the window when the target is the window.
    queue_image_quad(dx1, dy1, dx2, dy2, image, dest, sx1, sy1, sx2, sy2, blend, smooth, true);
}

void draw_image_quad_window_pixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t image,
                                   int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                                   int32_t blend, int32_t smooth) {
    // Already in window pixels, always drawn to the window and never mapped.
    queue_image_quad(x1, y1, x2, y2, image, 0, sx1, sy1, sx2, sy2, blend, smooth, false);
}

} // namespace gh
