// Writes the application icon (runtime/fonts/icon_image.h) at each size the desktop asks for,
// as PNG files.
//   make_icons OUTPUT_DIRECTORY SIZE...   (each SIZE a multiple of 16; writes gravenhold-SIZE.png)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "runtime/fonts/icon_image.h"

namespace {

constexpr int glyph_height = 16;

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    put_u32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    put_u32(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The zlib stream of the image data, compressed as hard as zlib can: the icons are big blocks
// of two colours, so they shrink to a few hundred bytes.
std::vector<uint8_t> zlib_compressed(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        std::fprintf(stderr, "make_icons: zlib could not compress an icon\n");
        std::exit(1);
    }
    out.resize(size);
    return out;
}

// RGBA rows, each led by filter type 0.
std::vector<uint8_t> draw(int size) {
    const std::vector<uint32_t> pixels = gh::font_data::icon_pixels(size);
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(size) * (1 + 4 * static_cast<std::size_t>(size)));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % static_cast<std::size_t>(size) == 0) raw.push_back(0);
        const uint32_t argb = pixels[i];
        raw.insert(raw.end(), {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                               static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)});
    }
    return raw;
}

std::vector<uint8_t> png_of(int size) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_u32(header, static_cast<uint32_t>(size));
    put_u32(header, static_cast<uint32_t>(size));
    header.insert(header.end(),
                  {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter choice, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", zlib_compressed(draw(size)));
    put_chunk(png, "IEND", {});
    return png;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons OUTPUT_DIRECTORY SIZE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < glyph_height || size % glyph_height != 0) {
            std::fprintf(stderr, "make_icons: %s is not a multiple of 16\n", argv[i]);
            return 2;
        }
        const std::string path = std::string(argv[1]) + "/gravenhold-" + argv[i] + ".png";
        const std::vector<uint8_t> png = png_of(size);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(png.data(), 1, png.size(), file) != png.size() ||
            std::fclose(file) != 0) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
