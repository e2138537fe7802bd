#!/usr/bin/env python3
"""Extracts the code page 437 glyph tables and the default DAC palette from a VGA BIOS image
and writes them as C++ source (runtime/fonts/font_data.cpp).

Usage: tools/extract_vga_font.py [BIOS_IMAGE] [OUTPUT]
Defaults: /usr/share/vgabios/vgabios.bin (Debian package "vgabios") and
runtime/fonts/font_data.cpp relative to the repository root.

The tables are found by content, not by offset, so any VGA BIOS image that carries the IBM
fonts will do:
  - the 8 x 8 table: glyph 0 blank, glyph 1 the smiley, glyph 219 solid, 32 and 255 blank;
  - the 8 x 16 table: the same tests with 16-row glyphs;
  - the DAC palette: 256 x 3 six-bit values starting with the 16 text colours, then a grey
    ramp, ending with eight black entries.
If the image holds no DAC table, the standard VGA default palette is computed instead and the
output file says so.

The data so extracted is VGABios's (LGPL-2.1-or-later, copyright the LGPL VGABios developers
Team and others): the output's header carries its notice, and NOTICE at the repository root
says how the program is licensed with it.
"""

import os
import sys

SMILEY_8x8 = bytes([0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E])
SMILEY_8x16 = bytes([0x00, 0x00, 0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD,
                     0x99, 0x81, 0x81, 0x7E, 0x00, 0x00, 0x00, 0x00])

# The 16 text colours as six-bit DAC values.
TEXT_COLOURS = [
    (0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0),
    (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21),
    (63, 21, 63), (63, 63, 21), (63, 63, 63),
]

# Code page 437 picture characters for the control codes 1-31 (127 is U+2302).
PICTURES = [
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
    0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]


def find_font(image, rows, smiley):
    """Offsets of every 256-glyph table of `rows`-row glyphs that passes the content tests."""
    size = 256 * rows
    found = []
    start = 0
    while True:
        at = image.find(smiley, start)
        if at < 0:
            break
        start = at + 1
        base = at - rows  # the smiley is glyph 1
        if base < 0 or base + size > len(image):
            continue
        glyph = lambda c: image[base + c * rows: base + (c + 1) * rows]
        if any(glyph(0)) or any(glyph(32)) or any(glyph(255)):
            continue
        if glyph(219) != b"\xff" * rows:
            continue
        found.append(base)
    return found


def looks_like_dac(entries):
    if entries[:16] != TEXT_COLOURS:
        return False
    if any(v > 63 for e in entries for v in e):
        return False
    greys = entries[16:32]
    if any(r != g or g != b for r, g, b in greys):
        return False
    if greys[0] != (0, 0, 0) or greys[-1] != (63, 63, 63):
        return False
    if any(greys[i][0] >= greys[i + 1][0] for i in range(15)):
        return False
    return all(e == (0, 0, 0) for e in entries[248:])


def find_dac(image):
    found = []
    first = bytes(v for e in TEXT_COLOURS[:4] for v in e)
    start = 0
    while True:
        at = image.find(first, start)
        if at < 0:
            break
        start = at + 1
        if at + 768 > len(image):
            continue
        entries = [tuple(image[at + 3 * i: at + 3 * i + 3]) for i in range(256)]
        if looks_like_dac(entries):
            found.append(at)
    return found


def computed_dac():
    """The standard VGA default palette: text colours, a grey ramp, nine rings of 24 hues
    (three brightness levels, each at three saturations), eight black entries."""
    entries = list(TEXT_COLOURS)
    entries += [(v, v, v) for v in (0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63)]
    level_sets = [
        (0, 16, 31, 47, 63), (31, 39, 47, 55, 63), (45, 49, 54, 58, 63),
        (0, 7, 14, 21, 28), (14, 17, 21, 24, 28), (20, 22, 24, 26, 28),
        (0, 4, 8, 12, 16), (8, 10, 12, 14, 16), (11, 12, 13, 15, 16),
    ]
    for lv in level_sets:
        lo, hi = lv[0], lv[4]
        up = list(lv[:4])            # lo .. just below hi
        down = list(reversed(lv[1:]))  # hi .. just above lo
        ring = []
        ring += [(v, lo, hi) for v in up]    # blue, red rising
        ring += [(hi, lo, v) for v in down]  # red, blue falling
        ring += [(hi, v, lo) for v in up]    # red, green rising
        ring += [(v, hi, lo) for v in down]  # green, red falling
        ring += [(lo, hi, v) for v in up]    # green, blue rising
        ring += [(lo, v, hi) for v in down]  # blue, green falling
        entries += ring
    entries += [(0, 0, 0)] * 8
    assert len(entries) == 256
    return entries


def bytes_table(name, data, comment, per_line):
    out = [f"// {comment}", f"const uint8_t {name}[{len(data)}] = {{"]
    for i in range(0, len(data), per_line):
        chunk = data[i:i + per_line]
        out.append("    " + ", ".join(f"0x{b:02X}" for b in chunk) + ",")
    out.append("};")
    return "\n".join(out)


def unicode_table():
    codes = []
    for c in range(256):
        if c == 0 or c == 255:
            codes.append(0x0020)
        elif 1 <= c <= 31:
            codes.append(PICTURES[c - 1])
        elif c == 127:
            codes.append(0x2302)
        else:
            codes.append(ord(bytes([c]).decode("cp437")))
    lines = ["// Code page 437 to Unicode; control codes as their picture characters, 0 and 255",
             "// as a space.",
             "const uint16_t cp437_to_unicode[256] = {"]
    for i in range(0, 256, 8):
        lines.append("    " + ", ".join(f"0x{u:04X}" for u in codes[i:i + 8]) + ",")
    lines.append("};")
    return "\n".join(lines)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    bios_path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/vgabios/vgabios.bin"
    out_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        root, "runtime", "display", "fonts", "font_data.cpp")
    with open(bios_path, "rb") as f:
        image = f.read()

    fonts = {}
    for rows, smiley in ((8, SMILEY_8x8), (16, SMILEY_8x16)):
        found = find_font(image, rows, smiley)
        if len(found) != 1:
            sys.exit(f"{bios_path}: expected one 8x{rows} table, found {len(found)}")
        fonts[rows] = image[found[0]: found[0] + 256 * rows]

    computed = computed_dac()
    dac_found = find_dac(image)
    if dac_found:
        at = dac_found[0]
        dac = [tuple(image[at + 3 * i: at + 3 * i + 3]) for i in range(256)]
        if dac != computed:
            sys.exit(f"{bios_path}: the DAC table differs from the standard VGA palette")
        dac_source = ("the DAC table found in the same image\n// (checked equal to the "
                      "standard VGA default palette)")
    else:
        dac = computed
        dac_source = ("computed: the image holds no DAC table, so the standard VGA\n// "
                      "default palette was built from its rule (text colours, grey ramp,\n// "
                      "nine hue rings)")

    bios_name = os.path.basename(bios_path)
    header = f"""// Generated by tools/extract_vga_font.py; do not edit.
// clang-format off
//
// Glyphs: the IBM VGA code page 437 fonts (8 x 8 and 8 x 16), taken from the VGA BIOS image
// {bios_name} of the Debian package "vgabios" (the LGPL VGA BIOS of the Bochs and QEMU
// projects), found in it by content.
// Default DAC palette: {dac_source}.
//
// VGABios: https://savannah.nongnu.org/projects/vgabios/
//   Copyright (C) 2001-2003 Christophe Bothamy
//   Copyright (C) 2001-2021 The LGPL VGABios developers Team
//   Copyright (C) 2002 Jeroen Janssen
//   Copyright (C) 2002 Kevin Lawton
//   Copyright (C) 2003-2021 Volker Ruppert
// Licensed under the GNU Lesser General Public License, version 2.1 or (at your option) any
// later version; distributed here under the GNU General Public License, version 2 or later,
// as the LGPL allows (see NOTICE at the repository root).
//
// To regenerate: apt-get install vgabios, then run tools/extract_vga_font.py from the
// repository root (arguments: BIOS image, output file). The build itself needs neither.

#include "runtime/fonts/font_data.h"
#include "runtime/fonts/fonts.h"

namespace gh {{

namespace font_data {{
"""
    body = [
        bytes_table("glyphs_8x8", fonts[8],
                    "8 x 8 glyphs: 8 bytes per glyph, one per row, leftmost pixel in bit 7.", 8),
        "",
        bytes_table("glyphs_8x16", fonts[16],
                    "8 x 16 glyphs: 16 bytes per glyph, one per row, leftmost pixel in bit 7.", 16),
        "",
        bytes_table("dac_palette", bytes(v for e in dac for v in e),
                    "Default DAC palette: 256 x (red, green, blue), six bits each.", 12),
        "",
        "} // namespace font_data",
        "",
        unicode_table(),
        "",
        "} // namespace gh",
        "",
    ]
    with open(out_path, "w") as f:
        f.write(header + "\n".join(body))
    print(f"wrote {out_path}")


if __name__ == "__main__":
    main()
