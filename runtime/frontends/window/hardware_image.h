// Hardware images: an OpenGL texture with a small record around it, kept in a handle list.
// The list may be used from any thread; everything that touches a texture runs on the window
// thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/frontends/window/handle_list.h"

namespace gh {

struct hardware_image {
    int32_t width;
    int32_t height;
    uint32_t texture;       // 0 until the texture exists
    uint32_t framebuffer;   // made the first time the image is a render destination
    uint32_t depth_texture; // made when depth drawing into the image is set up
    int32_t drawing_words[2];
    uint32_t* source_pixels; // a deferred image's pixels (std::malloc'd, owned) until uploaded
    uint8_t drawing_flag;
    int32_t drawing_scale[2];
    int32_t mag_filter_state; // -1 not set, 0 nearest, 1 linear
    int32_t min_filter_state;
    int32_t wrap_state;   // -1 not set, 0 clamp to edge, 1 repeat
    int32_t texture_kind; // 0 exact size, 1 padded to powers of two, 2 mipmaps
    int32_t drawing_word;
    int32_t texture_width; // kinds 1 and 2
    int32_t texture_height;
};

constexpr int32_t hardware_img_deferred = 1;    // keep the pixels, make the texture when used
constexpr int32_t hardware_img_copy_pixels = 2; // a deferred image copies instead of owning

// Start-up: makes the hardware image list (with its two locks), dropping any previous one.
void init_hardware_images();
handle_list& hardware_image_list();
hardware_image* hardware_image_record(int32_t handle); // nullptr when there is no such image

// Returns the handle, or 0 when the list could not make a record.
int32_t new_hardware_img(int32_t width, int32_t height, const uint32_t* pixels, int32_t flags);
void free_hardware_img(int32_t handle);
// Puts new pixels of the image's own size into its texture, in place: no new texture and no
// allocation. Only for an image whose texture exists at its exact size; false otherwise.
bool replace_hardware_img_pixels(int32_t handle, const uint32_t* pixels);
// The same for the rows top..bottom only (pixels is the whole image, as above).
bool replace_hardware_img_rows(int32_t handle, const uint32_t* pixels, int32_t top, int32_t bottom);
void ensure_texture(int32_t handle);

// Pads an image to powers of two, repeating its last column and row into the padding so that
// linear filtering never pulls in undefined pixels. Returns the pixels unchanged when both
// sides already are powers of two, else a scratch buffer kept until the next call.
const uint32_t* pad_to_pow2(int32_t& width, int32_t& height, const uint32_t* pixels);

} // namespace gh
