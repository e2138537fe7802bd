// Hardware images and GL drawing through the recording backend: padding, upload fallbacks,
// the state cache, quad geometry and batching.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/core/shared_words.h"
#include "runtime/frontends/window/gl_state.h"
#include "runtime/frontends/window/hardware_image.h"
#include "runtime/frontends/window/presenter.h"
#include "tests/support/box_recorder.h"
#include "tests/unit/frontends/window/recording_backend.h"

namespace gh {
namespace {

// Each pixel holds its row in the high 16 bits and its column in the low 16, so a pixel copied
// from the wrong place fails the comparison.
TEST(pad_to_pow2, widens_and_heightens_repeating_the_last_column_and_row) {
    // 640x400 grows both ways to 1024x512; 1024x511 grows only in height; 3x1 and 1x3 each grow
    // only along one side.
    struct pad_case {
        int32_t w, h, W, H;
    } cases[] = {{640, 400, 1024, 512}, {1024, 511, 1024, 512}, {3, 1, 4, 1}, {1, 3, 1, 4}};
    for (const pad_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::vector<uint32_t> pixels(static_cast<std::size_t>(c.w) * c.h);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x)
                pixels[y * c.w + x] = uint32_t(y) << 16 | x;
        // pad_to_pow2 takes the sizes by reference and rewrites them to the padded size, so copies
        // are passed and the originals are kept for the checks.
        int32_t w = c.w, h = c.h;
        const uint32_t* out = pad_to_pow2(w, h, pixels.data());
        ASSERT_EQ(w, c.W);
        ASSERT_EQ(h, c.H);
        // Indexes the padded picture, whose rows are w wide after the call, not c.w.
        auto at = [&](int32_t x, int32_t y) { return out[y * w + x]; };
        for (int32_t y = 0; y < c.h; ++y) {
            for (int32_t x = 0; x < c.w; ++x)
                ASSERT_EQ(at(x, y), pixels[y * c.w + x]);
            // Only the first padding column is checked: it must repeat the last real column of the
            // same row.
            if (c.W > c.w) {
                ASSERT_EQ(at(c.w, y), pixels[y * c.w + c.w - 1]) << "row " << y;
            }
        }
        if (c.H > c.h) {
            // When the width grew too, the first padding column is included in the padding-row
            // check, which also tests the corner.
            int32_t columns = c.W > c.w ? c.w + 1 : c.w;
            for (int32_t x = 0; x < columns; ++x) {
                ASSERT_EQ(at(x, c.h), at(x, c.h - 1)) << "column " << x;
            }
        }
    }
}

// A picture already at power-of-two sizes comes back as the same pointer, with the sizes
// unchanged.
TEST(pad_to_pow2, powers_of_two_come_back_unchanged) {
    std::vector<uint32_t> pixels(1024 * 512);
    int32_t w = 1024, h = 512;
    EXPECT_EQ(pad_to_pow2(w, h, pixels.data()), pixels.data());
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 512);
}

// SetUp resets the control words, the image table, the GL state cache and the presenter, so each
// test starts with fresh handles and an empty cache. The recorded GL calls and alert boxes are
// read from gl_calls and boxes.
class gl_drawing_test : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_control_words();
        init_hardware_images();
        reset_gl_state_cache();
        init_presenter();
    }
    // Fills the member buffer with one colour and makes an image with no flags. The buffer is a
    // member, so it outlives the call that passes its pointer.
    int32_t image_of(int32_t w, int32_t h) {
        pixels.assign(static_cast<std::size_t>(w) * h, 0xFF102030u);
        return new_hardware_img(w, h, pixels.data(), 0);
    }
    std::vector<uint32_t> pixels;
    testing::recording_gl gl_calls;
    testing::box_recorder boxes;
};

// texture_kind tells how the upload succeeded: 0 at the exact size, 1 padded to powers of two, 2
// through mipmaps.
TEST_F(gl_drawing_test, texture_upload_falls_back_to_padding_then_to_mipmaps) {
    // Exact size accepted.
    int32_t exact = image_of(640, 400);
    EXPECT_EQ(hardware_image_record(exact)->texture_kind, 0);

    // Sizes that are not powers of two refused: padded to 1024 x 512.
    gl_calls.upload_fails = [](int32_t w, int32_t h) { return (w & (w - 1)) || (h & (h - 1)); };
    gl_calls.forget();
    int32_t padded = image_of(640, 400);
    const hardware_image* p = hardware_image_record(padded);
    EXPECT_EQ(p->texture_kind, 1);
    EXPECT_EQ(p->texture_width, 1024);
    EXPECT_EQ(p->texture_height, 512);
    // The exact size is tried and refused first, then the padded size is uploaded once, and
    // mipmaps are never tried.
    EXPECT_EQ(gl_calls.count("tex_image 640x400"), 1);
    EXPECT_EQ(gl_calls.count("tex_image 1024x512"), 1);
    EXPECT_EQ(gl_calls.count("build_mipmaps"), 0);

    // Every upload refused: mipmaps.
    gl_calls.upload_fails = [](int32_t, int32_t) { return true; };
    int32_t mipmapped = image_of(640, 400);
    const hardware_image* m = hardware_image_record(mipmapped);
    EXPECT_EQ(m->texture_kind, 2);
    EXPECT_EQ(m->texture_width, 640);
    EXPECT_EQ(m->texture_height, 400);
    EXPECT_EQ(gl_calls.count("build_mipmaps 640x400"), 1);
    EXPECT_TRUE(boxes.boxes().empty());

    // And mipmaps failing too: the alerts, and the image still exists.
    gl_calls.mipmap_result = 100902;
    int32_t failed = image_of(8, 8);
    ASSERT_NE(hardware_image_record(failed), nullptr);
    auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "gluBuild2DMipmaps failed");
    EXPECT_EQ(shown[1].text, "100902");
}

// Deferred with copy_pixels: nothing is uploaded at creation, and the image keeps its own copy of
// the pixels, so the change to source[0] below must not reach the texture. The first bind uploads
// the copy, drops source_pixels and records the image as bound.
TEST_F(gl_drawing_test, a_deferred_image_gets_its_texture_when_first_bound) {
    uint32_t source[4] = {0xFF0000FFu, 2, 3, 4};
    int32_t handle =
        new_hardware_img(2, 2, source, hardware_img_deferred | hardware_img_copy_pixels);
    EXPECT_EQ(gl_calls.count("tex_image"), 0);
    EXPECT_EQ(hardware_image_record(handle)->texture, 0u);
    source[0] = 0; // the image holds its own copy

    bind_texture(handle);
    const hardware_image* image = hardware_image_record(handle);
    EXPECT_NE(image->texture, 0u);
    EXPECT_EQ(image->source_pixels, nullptr);
    ASSERT_EQ(gl_calls.uploaded_first_pixels.size(), 1u);
    EXPECT_EQ(gl_calls.uploaded_first_pixels[0], 0xFF0000FFu);
    EXPECT_EQ(gl_cache.bound_image, handle);
}

// set_render_dest on an image gives it a framebuffer. Freeing must delete that framebuffer as well
// as the texture, and a second free of the same handle alerts instead of deleting again.
TEST_F(gl_drawing_test, freeing_deletes_the_gl_objects_and_a_missing_image_alerts) {
    int32_t handle = image_of(4, 4);
    set_render_dest(handle); // makes a framebuffer
    uint32_t texture = hardware_image_record(handle)->texture;
    uint32_t framebuffer = hardware_image_record(handle)->framebuffer;
    ASSERT_NE(framebuffer, 0u);

    free_hardware_img(handle);
    EXPECT_EQ(gl_calls.count("delete_texture " + std::to_string(texture)), 1);
    EXPECT_EQ(gl_calls.count("delete_framebuffer " + std::to_string(framebuffer)), 1);
    EXPECT_EQ(hardware_image_record(handle), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());

    free_hardware_img(handle);
    auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "free_hardware_img: image does not exist");
}

// Handles are reused at once; the cache must not take a new image for the freed one.
TEST_F(gl_drawing_test, a_reused_handle_is_bound_and_targeted_afresh) {
    // The second image gets the freed handle number. The cache still holds that number as render
    // destination and bound image, so without forgetting them on free the setters below would
    // issue nothing.
    int32_t first = image_of(4, 4);
    set_render_dest(first);
    bind_texture(first);
    free_hardware_img(first);

    int32_t second = image_of(4, 4);
    ASSERT_EQ(second, first);
    gl_calls.forget();
    set_render_dest(second);
    EXPECT_EQ(gl_calls.count("gen_framebuffer"), 1);
    bind_texture(second);
    EXPECT_EQ(
        gl_calls.count("bind_texture " + std::to_string(hardware_image_record(second)->texture)),
        1);
}

// Every setter is called once to fill the cache, then again with the same values: the second round
// must make no GL call. On failure the streamed message shows the first call made.
TEST_F(gl_drawing_test, setters_issue_gl_calls_only_when_the_setting_changes) {
    shared.fbo_available = 1;
    int32_t image = image_of(4, 4);
    set_render_dest(0);
    set_projection(gl_projection::flat);
    bind_texture(image);
    set_filter(0, 0);
    set_wrap(0);
    set_blend(0);
    set_depth_mode(0);
    set_cull_mode(0);
    gl_calls.forget();

    set_render_dest(0);
    set_projection(gl_projection::flat);
    bind_texture(image);
    set_filter(0, 0);
    set_wrap(0);
    set_blend(0);
    set_depth_mode(0);
    set_cull_mode(0);
    EXPECT_TRUE(gl_calls.calls.empty()) << gl_calls.calls.front();

    // A changed setting does issue its call: filter 1 gives GL_LINEAR for the minifying filter.
    set_filter(1, 1);
    EXPECT_EQ(gl_calls.count("tex_parameter " + std::to_string(GL_TEXTURE_MIN_FILTER) + " " +
                             std::to_string(GL_LINEAR)),
              1);
}

// With no framebuffer objects, a filter set on one texture is not taken as still in force after
// another texture was bound, so the unchanged set_filter(0, 0) still issues its two parameter
// calls.
TEST_F(gl_drawing_test, without_framebuffer_objects_filters_are_applied_at_every_bind) {
    shared.fbo_available = 0;
    int32_t a = image_of(4, 4), b = image_of(4, 4);
    bind_texture(a);
    set_filter(0, 0);
    bind_texture(b);
    bind_texture(a);
    gl_calls.forget();
    set_filter(0, 0);
    EXPECT_EQ(gl_calls.count("tex_parameter"), 2);
}

// Every upload fails, so the texture is mipmapped; set_filter(0, 0) still gives GL_LINEAR for
// magnification.
TEST_F(gl_drawing_test, mipmapped_textures_always_filter_linearly) {
    gl_calls.upload_fails = [](int32_t, int32_t) { return true; };
    int32_t image = image_of(4, 4);
    bind_texture(image);
    gl_calls.forget();
    set_filter(0, 0);
    EXPECT_EQ(gl_calls.count("tex_parameter " + std::to_string(GL_TEXTURE_MAG_FILTER) + " " +
                             std::to_string(GL_LINEAR)),
              1);
}

// For the window the ortho call runs from 0 to the window's width and height, and the viewport
// covers the whole window.
TEST_F(gl_drawing_test, flat_projection_for_the_window_puts_the_origin_at_the_top_left) {
    presenter.window_width = 800;
    presenter.window_height = 600;
    set_render_dest(0);
    set_projection(gl_projection::flat);
    EXPECT_EQ(gl_calls.count("ortho 0 800 0 600"), 1);
    EXPECT_EQ(gl_calls.count("viewport 0 0 800 600"), 1);

    // A reshape forgets the projection, so the next draw sets it up for the new size.
    window_reshaped(1024, 768);
    gl_calls.forget();
    set_projection(gl_projection::flat);
    EXPECT_EQ(gl_calls.count("ortho 0 1024 0 768"), 1);
}

// Inclusive pixel corners 0..639 and 0..399 become vertex edges 0..640 and 0..400. Texture
// coordinates are inset by 0.01 texel, from 0.01 / 640 to 639.99 / 640, and the six vertices form
// the triangles (l,t) (r,t) (l,b) and (l,b) (r,t) (r,b).
TEST_F(gl_drawing_test, a_640x400_image_at_scale_1_is_two_triangles_inset_into_its_texels) {
    int32_t image = image_of(640, 400);
    presenter.frame_width = 640;
    presenter.frame_height = 400;
    compute_viewport();
    draw_image_quad(0, 0, 639, 399, image, 0, 0, 0, 639, 399, 0, 0);
    flush_quads();

    ASSERT_EQ(gl_calls.drawn_vertices.size(), 1u);
    const std::vector<float> vertices = {0, 0, 640, 0, 0, 400, 0, 400, 640, 0, 640, 400};
    EXPECT_EQ(gl_calls.drawn_vertices[0], vertices);
    const float l = 0.01f / 640, r = 639.99f / 640, t = 0.01f / 400, b = 399.99f / 400;
    const std::vector<float> tex = {l, t, r, t, l, b, l, b, r, t, r, b};
    ASSERT_EQ(gl_calls.drawn_tex_coords[0].size(), tex.size());
    for (std::size_t i = 0; i < tex.size(); ++i)
        EXPECT_FLOAT_EQ(gl_calls.drawn_tex_coords[0][i], tex[i]) << i;
}

// Index 2 is the right-edge u of the second vertex and index 5 the bottom-edge v of the third;
// they divide by the padded 1024 and 512, not by the image's 640 and 400.
TEST_F(gl_drawing_test, padded_textures_use_the_padded_size_for_texture_coordinates) {
    gl_calls.upload_fails = [](int32_t w, int32_t h) { return (w & (w - 1)) || (h & (h - 1)); };
    int32_t image = image_of(640, 400);
    presenter.frame_width = 640;
    presenter.frame_height = 400;
    compute_viewport();
    draw_image_quad(0, 0, 639, 399, image, 0, 0, 0, 639, 399, 0, 0);
    flush_quads();
    ASSERT_EQ(gl_calls.drawn_tex_coords.size(), 1u);
    EXPECT_FLOAT_EQ(gl_calls.drawn_tex_coords[0][2], 639.99f / 1024);
    EXPECT_FLOAT_EQ(gl_calls.drawn_tex_coords[0][5], 399.99f / 512);
}

// A destination running from x 9 to x 0 is drawn left to right from 0 to 10, and the source u runs
// the other way, from 9.99 / 10 to 0.01 / 10.
TEST_F(gl_drawing_test, a_mirrored_destination_becomes_a_mirrored_source) {
    int32_t image = image_of(10, 10);
    presenter.frame_width = presenter.window_width = 640;
    presenter.frame_height = presenter.window_height = 400;
    compute_viewport();
    draw_image_quad(9, 0, 0, 9, image, 0, 0, 0, 9, 9, 0, 0);
    flush_quads();
    ASSERT_EQ(gl_calls.drawn_vertices.size(), 1u);
    EXPECT_EQ(gl_calls.drawn_vertices[0][0], 0.0f);               // left edge at x 0
    EXPECT_EQ(gl_calls.drawn_vertices[0][2], 10.0f);              // right edge at x 10
    EXPECT_FLOAT_EQ(gl_calls.drawn_tex_coords[0][0], 9.99f / 10); // u runs right to left
    EXPECT_FLOAT_EQ(gl_calls.drawn_tex_coords[0][2], 0.01f / 10);
}

// The three quads on a share one batch of 18 vertices (3 x 6). A quad on b flushes that batch
// first, and the next quad, whose eleventh argument differs, flushes b's single quad as 6. The
// explicit flush draws the last quad, so three draws in all.
TEST_F(gl_drawing_test, consecutive_quads_with_the_same_settings_are_one_draw) {
    int32_t a = image_of(8, 8), b = image_of(8, 8);
    presenter.frame_width = presenter.window_width = 640;
    presenter.frame_height = presenter.window_height = 400;
    compute_viewport();
    draw_image_quad(0, 0, 7, 7, a, 0, 0, 0, 7, 7, 0, 0);
    draw_image_quad(8, 0, 15, 7, a, 0, 0, 0, 7, 7, 0, 0);
    draw_image_quad(16, 0, 23, 7, a, 0, 0, 0, 7, 7, 0, 0);
    EXPECT_EQ(gl_calls.count("draw_triangles"), 0);
    draw_image_quad(24, 0, 31, 7, b, 0, 0, 0, 7, 7, 0, 0); // another texture: flush first
    ASSERT_EQ(gl_calls.count("draw_triangles 18"), 1);
    draw_image_quad(32, 0, 39, 7, b, 0, 0, 0, 7, 7, 1, 0); // blending changes: flush
    EXPECT_EQ(gl_calls.count("draw_triangles 6"), 1);
    flush_quads();
    flush_quads(); // an empty batch draws nothing
    EXPECT_EQ(gl_calls.count("draw_triangles"), 3);
}

// A reset projection sets every cached setting to -1 or none, so a set_blend(1) that repeats the
// earlier value still issues the enable call.
TEST_F(gl_drawing_test, reset_projection_forgets_every_cached_setting) {
    int32_t image = image_of(8, 8);
    bind_texture(image);
    set_blend(1);
    set_depth_mode(1);
    set_projection(gl_projection::reset);
    EXPECT_EQ(gl_cache.bound_image, -1);
    EXPECT_EQ(gl_cache.blend, -1);
    EXPECT_EQ(gl_cache.depth_mode, -1);
    EXPECT_EQ(gl_cache.render_dest, -1);
    EXPECT_EQ(gl_cache.projection, gl_projection::none);
    gl_calls.forget();
    set_blend(1);
    EXPECT_EQ(gl_calls.count("enable " + std::to_string(GL_BLEND)), 1);
}

} // namespace
} // namespace gh
