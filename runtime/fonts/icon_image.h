// The application icon, drawn from the game's own VGA glyphs: the prompt ">" and the cursor
// "_" in the game's bright green on black, each glyph pixel scaled up to a square block. The
// icon files and the window's _NET_WM_ICON are both drawn here, so they cannot differ.
#pragma once
#include <cstdint>
#include <vector>

namespace gh::font_data {

// size x size pixels, rows top to bottom, each 0xAARRGGBB; size is a multiple of 16 (empty
// otherwise).
std::vector<uint32_t> icon_pixels(int size);

} // namespace gh::font_data
