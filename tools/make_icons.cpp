// Draws the application icon at each size the desktop asks for, from the game's own VGA
// glyphs: the prompt ">" and the cursor "_" in the game's green on black, each glyph pixel
// scaled up to a square block, written as PNG files.
//   make_icons OUTPUT_DIRECTORY SIZE...   (each SIZE a multiple of 16; writes gravenhold-SIZE.png)
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "runtime/fonts/font_data.h"

namespace {

constexpr int glyph_width = 8;
constexpr int glyph_height = 16;
constexpr std::array<unsigned char, 2> icon_text = {'>', '_'};
// Bright green (text colour 10) on black, opaque.
constexpr std::array<uint8_t, 4> ink = {0x55, 0xFF, 0x55, 0xFF};
constexpr std::array<uint8_t, 4> paper = {0x00, 0x00, 0x00, 0xFF};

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
    const int scale = size / glyph_height;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(size) * (1 + 4 * static_cast<std::size_t>(size)));
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);
        for (int x = 0; x < size; ++x) {
            const int cell = x / (glyph_width * scale);
            const int column = x / scale % glyph_width;
            const uint8_t row =
                gh::font_data::glyphs_8x16[icon_text[cell] * glyph_height + y / scale];
            const auto& colour = (row & (0x80 >> column)) ? ink : paper;
            raw.insert(raw.end(), colour.begin(), colour.end());
        }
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
