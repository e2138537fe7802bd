// The text screen as strings, for tests in every layer: a page (or image) as one string per
// row, one row, one cell. They read the cells directly and never make pages or raise errors.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/strings/text_string.h"

namespace gh::testing {

// The rows of a page (page number >= 0) or image (negative handle), top to bottom, each as
// many characters as the page is wide: 25 strings of 80 on the start-up screen. Empty when
// the page does not exist.
std::vector<std::string> screen_lines(int32_t page_or_handle = 0);

// The rows joined with '\n' (whole-screen comparisons give readable failure output).
std::string screen_text(int32_t page_or_handle = 0);

// One 1-based row as text; empty when the row or page does not exist.
std::string screen_row(int32_t row, int32_t page_or_handle = 0);

// The character and the attribute byte of the 1-based cell; 0 when it does not exist.
uint8_t cell_character(int32_t row, int32_t column, int32_t page_or_handle = 0);
uint8_t cell_attribute(int32_t row, int32_t column, int32_t page_or_handle = 0);

// A read-only text value that owns its bytes, for printing without the string space.
class literal_text {
  public:
    explicit literal_text(std::string_view bytes);
    literal_text(const literal_text&) = delete;
    literal_text& operator=(const literal_text&) = delete;
    text_string* get() { return &descriptor_; }
    operator text_string*() { return &descriptor_; }

  private:
    std::string bytes_;
    text_string descriptor_{};
};

} // namespace gh::testing
