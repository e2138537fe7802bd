/*
 * Keeps hardware images in a locked handle list, made on first use, and turns their pixels into GL
 * textures. An image is either uploaded at once or, when deferred, keeps its pixels until
 * ensure_texture uploads and frees them. Uploads fall back from the exact size to power-of-two
 * padding and then to mipmaps, and texture_kind records which one worked. Every path that binds a
 * texture resets the state cache's bound_image.
 */
#include "runtime/frontends/window/hardware_image.h"

#include <cstdlib>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/frontends/window/gl_backend.h"
#include "runtime/frontends/window/gl_state.h"

namespace gh {

namespace {

struct hardware_image_state {
    std::unique_ptr<handle_list> list;
    std::vector<uint32_t> pad_scratch; // kept between calls, only grown
};

hardware_image_state images;

// Smallest power of two not below n, and 1 for n up to 1: 100 gives 128, 64 gives 64.
int32_t next_pow2(int32_t n) {
    int32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Exact size first, then padded to powers of two, then mipmaps: older drivers refuse
// textures whose sides are not powers of two.
void upload_texture(hardware_image& image, const uint32_t* pixels) {
    gl_backend& api = gl();
    image.texture = api.gen_texture();
    api.bind_texture(image.texture);
    // Reads and discards any earlier error, so the check below sees only the error from this
    // upload.
    api.get_error();
    api.tex_image(image.width, image.height, pixels);
    if (api.get_error() != 0) {
        int32_t width = image.width;
        int32_t height = image.height;
        // With pixels, pad_to_pow2 updates width and height to the padded sizes; without pixels,
        // only the sizes are rounded up, so 100 by 60 becomes 128 by 64.
        const uint32_t* padded = pixels ? pad_to_pow2(width, height, pixels) : nullptr;
        if (!pixels) {
            width = next_pow2(width);
            height = next_pow2(height);
        }
        api.tex_image(width, height, padded);
        image.texture_kind = 1;
        image.texture_width = width;
        image.texture_height = height;
        if (api.get_error() != 0) {
            // Mipmaps are built from the unpadded pixels at the image's own size, so kind 2
            // records the original width and height.
            int32_t result = api.build_mipmaps(image.width, image.height, pixels);
            if (result != 0) {
                alert_message("gluBuild2DMipmaps failed");
                alert_number(result);
            }
            image.texture_kind = 2;
            image.texture_width = image.width;
            image.texture_height = image.height;
        }
    }
    // The new texture is bound now, whatever the cache believed.
    gl_cache.bound_image = -1;
}

} // namespace

void init_hardware_images() {
    // The scratch buffer's memory is released, not just emptied.
    images.list = new_locked_list(sizeof(hardware_image));
    images.pad_scratch.clear();
    images.pad_scratch.shrink_to_fit();
}

handle_list& hardware_image_list() {
    if (!images.list) init_hardware_images();
    return *images.list;
}

hardware_image* hardware_image_record(int32_t handle) {
    return list_get_as<hardware_image>(hardware_image_list(), handle);
}

int32_t new_hardware_img(int32_t width, int32_t height, const uint32_t* pixels, int32_t flags) {
    int32_t handle = list_add(hardware_image_list());
    hardware_image* image = hardware_image_record(handle);
    // A failed list_add gives 0, which hardware_image_record maps to nullptr, so 0 is returned
    // here too.
    if (!image) return 0;
    image->width = width;
    image->height = height;
    image->drawing_flag = 0;
    image->drawing_scale[0] = 1;
    image->drawing_scale[1] = 1;
    image->mag_filter_state = -1;
    image->min_filter_state = -1;
    image->wrap_state = -1;
    // framebuffer and depth_texture are not set here; they stay 0 because add zero-fills the
    // record.
    image->texture_kind = 0;

    if (flags & hardware_img_deferred) {
        image->texture = 0;
        if (flags & hardware_img_copy_pixels) {
            std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
            image->source_pixels = static_cast<uint32_t*>(std::malloc(bytes));
            if (image->source_pixels && pixels) std::memcpy(image->source_pixels, pixels, bytes);
        } else {
            // The caller hands its std::malloc'd buffer over to the image.
            image->source_pixels = const_cast<uint32_t*>(pixels);
        }
        return handle;
    }
    image->source_pixels = nullptr;
    upload_texture(*image, pixels);
    return handle;
}

void ensure_texture(int32_t handle) {
    hardware_image* image = hardware_image_record(handle);
    // Only a record that still has no texture uploads, and its kept pixels are freed afterwards,
    // so a second call does nothing.
    if (!image || image->texture != 0) return;
    upload_texture(*image, image->source_pixels);
    std::free(image->source_pixels);
    image->source_pixels = nullptr;
}

void free_hardware_img(int32_t handle) {
    hardware_image* image = hardware_image_record(handle);
    if (!image) {
        alert_message("free_hardware_img: image does not exist");
        return;
    }
    gl_backend& api = gl();
    if (image->framebuffer) api.delete_framebuffer(image->framebuffer);
    if (image->depth_texture) api.delete_texture(image->depth_texture);
    if (image->texture) api.delete_texture(image->texture);
    std::free(image->source_pixels);
    image->source_pixels = nullptr;
    // Handles are reused at once: a cache entry naming this one would make the next image
    // with the same handle look bound (or be the destination) when it is not.
    if (gl_cache.bound_image == handle) gl_cache.bound_image = -1;
    if (gl_cache.render_dest == handle) {
        gl_cache.render_dest = -1;
        gl_cache.projection = gl_projection::none;
    }
    // The record is removed last, so it is still readable above; from here on the handle may be
    // handed out again.
    list_remove(hardware_image_list(), handle);
}

bool replace_hardware_img_pixels(int32_t handle, const uint32_t* pixels) {
    const hardware_image* image = hardware_image_record(handle);
    return image && replace_hardware_img_rows(handle, pixels, 0, image->height - 1);
}

bool replace_hardware_img_rows(int32_t handle, const uint32_t* pixels, int32_t top,
                               int32_t bottom) {
    hardware_image* image = hardware_image_record(handle);
    // Only an exact-size texture, kind 0, is updated; a deferred image that has no texture yet is
    // refused as well.
    if (!image || image->texture == 0 || image->texture_kind != 0 || !pixels) return false;
    if (top < 0 || bottom >= image->height || top > bottom) return false;
    gl_backend& api = gl();
    api.bind_texture(image->texture);
    api.get_error();
    // The source starts at row top of the whole image: top 5, bottom 9 and width 80 send 5 rows
    // starting at pixel 400.
    api.tex_sub_image(image->width, top, bottom - top + 1,
                      pixels + static_cast<std::size_t>(top) * image->width);
    gl_cache.bound_image = -1; // bound behind the cache's back, as after an upload
    return api.get_error() == 0;
}

const uint32_t* pad_to_pow2(int32_t& width, int32_t& height, const uint32_t* pixels) {
    int32_t w = width;
    int32_t h = height;
    if (w < 1 || h < 1) return pixels;
    int32_t W = next_pow2(w);
    int32_t H = next_pow2(h);
    if (W == w && H == h) return pixels;

    std::vector<uint32_t>& scratch = images.pad_scratch;
    std::size_t needed = static_cast<std::size_t>(W) * H;
    // The scratch only grows, so a later call may move it; the returned pointer is valid until
    // then.
    if (scratch.size() < needed) scratch.resize(needed);
    uint32_t* out = scratch.data();
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = out + static_cast<std::size_t>(y) * W;
        std::memcpy(row, pixels + static_cast<std::size_t>(y) * w, sizeof(uint32_t) * w);
        // The column just past the image repeats each row's last pixel: with w 3 and W 4, row[3]
        // copies row[2].
        if (W > w) row[w] = row[w - 1];
    }
    if (H > h) {
        // The row just below the image copies the last row, including the extra column when there
        // is one: growing 5 high to 8 copies row 4 into row 5.
        int32_t columns = W > w ? w + 1 : w;
        std::memcpy(out + static_cast<std::size_t>(h) * W,
                    out + static_cast<std::size_t>(h - 1) * W, sizeof(uint32_t) * columns);
    }
    width = W;
    height = H;
    return out;
}

} // namespace gh
