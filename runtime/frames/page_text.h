// The display page as lines a person reads, for the front-ends that give text rather than a
// picture (the plain lines; the browser's text copy and reading view): its rows, and which of
// them are new to a reader who last read other rows. Pure functions of the cells.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/frames/page_picture.h"

namespace gh {

// The page's rows, top to bottom, as code page 437 bytes: the character 0 as a space, the
// blanks (spaces and no-break spaces) at the end of a row cut.
std::vector<std::string> page_rows(const page_picture& page);
// Row y (0-based) of them.
std::string page_row(const page_picture& page, int32_t y);

// What a reader is given when the page shows `now` after it showed `seen` (the rows as the
// reader last read them; missing rows count as blank): the rows of `now` that differ from
// `seen`, top to bottom, except those whose `left_out` flag is set; no blank row, but one
// empty line between two given rows wherever the page has a blank row between them (a new
// paragraph). Nothing before the first line or after the last.
std::vector<std::string> new_lines(const std::vector<std::string>& seen,
                                   const std::vector<std::string>& now,
                                   const std::vector<bool>& left_out = {});

// A row that holds only a countdown ("  9:41.3", "10:0": minutes, a colon, seconds with or
// without tenths) as words: "9 minutes 41 seconds". None for any other row.
std::optional<std::string> countdown_in_words(std::string_view row);

} // namespace gh
