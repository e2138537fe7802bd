#include "runtime/frames/page_picture.h"

#include "runtime/screen/image_record.h"
#include "runtime/screen/page_cells.h"
#include "runtime/screen/pages.h"
#include "runtime/screen/typing_point.h"

namespace gh {

std::optional<page_picture> snapshot_display_page() {
    // A screen change replaces the page structures only once no reader holds a guard; one
    // under way means no picture now.
    const page_read_guard reading;
    if (!reading.held()) return std::nullopt;
    const image_record* page = display_image();
    if (!page || !page->is_text || page->mode != 0 || !page->data || !page->palette)
        return std::nullopt;
    page_picture picture;
    picture.width = page->width;
    picture.height = page->height;
    picture.cells.resize(static_cast<std::size_t>(picture.width) * picture.height * 2);
    load_cells(picture.cells.data(), page->data, picture.cells.size());
    load_cells(reinterpret_cast<uint8_t*>(picture.palette),
               reinterpret_cast<const uint8_t*>(page->palette), sizeof picture.palette);
    // The cursor cell as the frame builder places it: a deferred wrap shows it on the next row.
    int32_t x = page->cursor_column - 1;
    int32_t y = page->cursor_row - 1;
    if (page->pending_wrap == 2 && y < picture.height - 1) {
        ++y;
        x = 0;
    }
    bool visible = page->cursor_visible != 0;
    if (const typing_point typing = current_typing_point(); typing.row > 0) {
        x = (typing.column - 1) % picture.width;
        y = typing.row - 1 + (typing.column - 1) / picture.width;
        visible = true;
    }
    picture.cursor_x = x;
    picture.cursor_y = y;
    picture.cursor_visible = visible && x >= 0 && y >= 0 && x < picture.width && y < picture.height;
    return picture;
}

} // namespace gh
