/*
 * Reads the text-mode cells of a page or image straight out of its image record and turns them
 * into strings. text_image resolves the argument to a record and accepts only text images with
 * data, and cell finds the two bytes of one cell. The public functions build on these two and give
 * empty strings or zero for anything out of range.
 */
#include "tests/support/screen_text.h"

#include "runtime/screen/pages.h"

namespace gh::testing {

namespace {

const image_record* text_image(int32_t page_or_handle) {
    // A value of 0 or more is a page number looked up through page_record; a negative value is a
    // handle whose negation is the record, so -3 reads record 3, and INT32_MIN, which cannot be
    // negated in int32_t, reads record 0.
    const int32_t record = page_or_handle >= 0           ? page_record(page_or_handle)
                           : page_or_handle == INT32_MIN ? 0
                                                         : -page_or_handle;
    const image_record* r = image_by_record(record);
    return r && r->is_text && r->data ? r : nullptr;
}

const uint8_t* cell(int32_t row, int32_t column, int32_t page_or_handle) {
    const image_record* r = text_image(page_or_handle);
    if (!r || row < 1 || row > r->height || column < 1 || column > r->width) return nullptr;
    // Cells lie row by row, two bytes each, character then attribute: row 2, column 3 on an image
    // 80 wide is at ((2-1)*80 + 2)*2 = 164.
    return r->data + ((static_cast<std::size_t>(row) - 1) * r->width + (column - 1)) * 2;
}

} // namespace

std::vector<std::string> screen_lines(int32_t page_or_handle) {
    std::vector<std::string> lines;
    const image_record* r = text_image(page_or_handle);
    if (!r) return lines;
    for (int32_t row = 1; row <= r->height; ++row)
        lines.push_back(screen_row(row, page_or_handle));
    return lines;
}

std::string screen_text(int32_t page_or_handle) {
    std::string text;
    for (const std::string& line : screen_lines(page_or_handle)) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

std::string screen_row(int32_t row, int32_t page_or_handle) {
    const image_record* r = text_image(page_or_handle);
    std::string line;
    if (!r || row < 1 || row > r->height) return line;
    for (int32_t column = 1; column <= r->width; ++column)
        line += static_cast<char>(*cell(row, column, page_or_handle));
    return line;
}

uint8_t cell_character(int32_t row, int32_t column, int32_t page_or_handle) {
    const uint8_t* c = cell(row, column, page_or_handle);
    return c ? c[0] : 0;
}

uint8_t cell_attribute(int32_t row, int32_t column, int32_t page_or_handle) {
    const uint8_t* c = cell(row, column, page_or_handle);
    return c ? c[1] : 0;
}

literal_text::literal_text(std::string_view bytes) : bytes_(bytes) {
    // descriptor_ points into bytes_, which the object owns; copying is deleted, which keeps the
    // pointer tied to this object's own buffer.
    descriptor_.text = reinterpret_cast<uint8_t*>(bytes_.data());
    descriptor_.length = static_cast<int32_t>(bytes_.size());
    descriptor_.is_read_only = 1;
}

} // namespace gh::testing
