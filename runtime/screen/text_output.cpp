#include "runtime/screen/text_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/platform/clock.h"
#include "runtime/screen/page_cells.h"
#include "runtime/screen/pages.h"

namespace gh {

namespace {

constexpr int32_t tab_width = 8;
constexpr int32_t zone_width = 14;
constexpr int32_t bell_ms = 250;
constexpr int32_t wait_step_ms = 9;

uint8_t current_attribute(const image_record* r) {
    return make_attribute(r->foreground, r->background);
}

uint8_t* cell_at(image_record* r, int32_t row, int32_t column) {
    return r->data + ((static_cast<std::size_t>(row) - 1) * r->width + (column - 1)) * 2;
}

void fill_row(image_record* r, int32_t row, uint8_t attribute) {
    if (row < 1 || row > r->height) return;
    fill_cells(cell_at(r, row, 1), static_cast<std::size_t>(r->width), 32, attribute);
}

void next_line(image_record* r) {
    ++r->cursor_row;
    r->cursor_column = 1;
    if (r->cursor_row <= r->window_bottom) return;
    const int32_t top = r->window_top;
    const int32_t bottom = r->window_bottom;
    if (bottom > top) {
        const std::size_t row_bytes = static_cast<std::size_t>(r->width) * 2;
        move_cells(cell_at(r, top, 1), cell_at(r, top + 1, 1), row_bytes * (bottom - top));
    }
    fill_row(r, bottom, current_attribute(r));
    r->cursor_row = static_cast<int16_t>(bottom);
}

// A text destination that output can use; nullptr while an error is pending.
image_record* text_destination() {
    if (error_pending()) return nullptr;
    image_record* r = destination_image();
    return r && r->is_text ? r : nullptr;
}

// The pause of the bell character: no sound, only the wait, in short steps so that Pause
// and the end of the program are still noticed.
void bell_pause() {
    const int64_t end = platform::elapsed_ms() + bell_ms;
    for (;;) {
        const int64_t left = end - platform::elapsed_ms();
        if (left <= 0) break;
        platform::sleep_ms(std::min<int64_t>(left, wait_step_ms));
        if (shared.event_pending.load()) statement_check(0);
    }
}

// Writes one character cell at the cursor and advances it. Returns true when the line was
// broken (the cursor moved to a new row).
bool put_character(image_record* r, uint8_t c, bool defer_wrap) {
    if (r->cursor_row >= 1 && r->cursor_row <= r->height && r->cursor_column >= 1 &&
        r->cursor_column <= r->width) {
        store_cell(cell_at(r, r->cursor_row, r->cursor_column), c, current_attribute(r));
    }
    ++r->cursor_column;
    if (r->cursor_column <= r->width) return false;
    if (defer_wrap) {
        r->cursor_column = static_cast<int16_t>(r->width);
        r->pending_wrap = 1;
        return false;
    }
    next_line(r);
    return true;
}

void write_console(const text_string* text, bool end_of_line) {
    if (text && text->length > 0) std::fwrite(text->text, 1, text->length, stdout);
    if (end_of_line) std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

void new_line() {
    if (image_record* r = text_destination()) next_line(r);
}

void print_text(text_string* text, bool end_of_line) {
    if (error_pending()) return;
    image_record* r = destination_image();
    if (!r) return;
    if (r->is_console) {
        write_console(text, end_of_line);
        return;
    }
    if (!r->is_text) return; // graphics text is drawn by the graphics facilities
    const int32_t length = text ? std::max(text->length, 0) : 0;

    if (r->pending_wrap) {
        if (length > 0) {
            r->pending_wrap = 0;
            next_line(r);
        } else if (end_of_line) {
            r->pending_wrap = 0;
        }
    }

    bool line_broken = false;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = text->text[i];
        const bool defer_wrap = !end_of_line && i == length - 1;
        line_broken = false;
        switch (c) {
        case 7:
            bell_pause();
            break;
        case 9: {
            // Blanks up to and including the next column that is a multiple of 8. A wrap ends
            // the tab early: column 1 of the next row is a tab stop, and a deferred wrap keeps
            // the cursor where it is. (On a page narrower than 8 columns, or one whose width is
            // not a multiple of 8, the tab would otherwise never find its stop.)
            bool again;
            do {
                again = r->cursor_column % tab_width != 0;
                if (put_character(r, ' ', defer_wrap)) line_broken = true;
            } while (again && !line_broken && !r->pending_wrap);
            break;
        }
        case 10:
        case 13:
            next_line(r);
            break;
        case 11:
            r->cursor_row = r->window_top;
            r->cursor_column = 1;
            break;
        case 12:
            clear_screen();
            break;
        case 28: // cursor right
            if (r->cursor_row < r->window_bottom) {
                if (++r->cursor_column > r->width) {
                    r->cursor_column = 1;
                    ++r->cursor_row;
                }
            } else if (r->cursor_column < r->width) {
                ++r->cursor_column;
            }
            break;
        case 29: // cursor left
            if (r->cursor_column == 1 &&
                (r->cursor_row == r->window_top || r->cursor_row > r->window_bottom))
                break;
            if (--r->cursor_column == 0) {
                --r->cursor_row;
                r->cursor_column = static_cast<int16_t>(r->width);
            }
            break;
        case 30: // cursor up
            if (r->window_top < r->cursor_row && r->cursor_row <= r->window_bottom) --r->cursor_row;
            break;
        case 31: // cursor down
            if (r->window_top <= r->cursor_row && r->cursor_row < r->window_bottom) ++r->cursor_row;
            break;
        default:
            line_broken = put_character(r, c, defer_wrap);
            break;
        }
    }
    if (end_of_line && !line_broken) next_line(r);
}

void ensure_fits(text_string* text) {
    image_record* r = text_destination();
    if (!r || r->pending_wrap || r->cursor_column == 1) return;
    const int64_t length = text ? std::max(text->length, 0) : 0;
    if (r->cursor_column + length - 1 > r->width) next_line(r);
}

void print_string(text_string* text) {
    ensure_fits(text);
    print_text(text, false);
}

void print_newline() {
    print_text(nullptr, true);
}

void print_to_next_zone() {
    image_record* r = text_destination();
    if (!r) return;
    if (r->pending_wrap) {
        next_line(r);
        r->pending_wrap = 0;
        return;
    }
    uint8_t blank_byte = ' ';
    text_string blank{};
    blank.text = &blank_byte;
    blank.length = 1;
    blank.is_read_only = 1;
    for (;;) {
        print_text(&blank, false);
        const int32_t column = r->cursor_column;
        if (column == 1) break;
        if ((column - 1) % zone_width == 0 && column <= r->width - 13) break;
        if (column >= r->width) break;
    }
}

void clear_screen(int32_t kind, uint32_t fill, int32_t flags) {
    if (error_pending()) return;
    image_record* r = destination_image();
    if (!r) return;
    const bool kind_given = flags & 1;
    const bool fill_given = flags & 2;
    if ((fill_given && fill > r->color_mask) || (kind_given && (kind < 0 || kind > 2))) {
        raise_error(runtime_error::illegal_function_call);
        return;
    }
    r->cursor_row = r->window_top;
    r->cursor_column = 1;
    r->draw_x = r->width / 2.0f;
    r->draw_y = r->height / 2.0f;
    if (!r->is_text) return; // clearing pixels belongs to the graphics facilities

    const uint8_t attribute = make_attribute(r->foreground, fill_given ? fill : r->background);
    if (kind_given && kind == 0) {
        for (int32_t row = 1; row <= r->height; ++row)
            fill_row(r, row, attribute);
        return;
    }
    if (kind_given && kind == 1) return; // the graphics viewport: nothing on a text page
    for (int32_t row = r->window_top; row <= r->window_bottom; ++row)
        fill_row(r, row, attribute);
    if (!kind_given) fill_row(r, r->height, attribute);
}

void set_colors(int32_t foreground, int32_t background, int32_t border, int32_t flags) {
    (void)border; // a text screen has no border colour
    image_record* r = text_destination();
    if (!r || flags == 0) return;
    const bool foreground_given = flags & 1;
    const bool background_given = flags & 2;
    if ((foreground_given && static_cast<uint32_t>(foreground) > 31) ||
        (background_given && static_cast<uint32_t>(background) > 15)) {
        raise_error(runtime_error::illegal_function_call);
        return;
    }
    if (foreground_given) r->foreground = foreground;
    if (background_given) r->background = static_cast<uint32_t>(background) & 7;
}

void locate_cursor(int32_t row, int32_t column, int32_t visible, int32_t start, int32_t stop,
                   int32_t flags) {
    image_record* r = text_destination();
    if (!r) return;
    const bool row_given = flags & 1;
    const bool column_given = flags & 2;
    const bool visible_given = flags & 4;
    const bool start_given = flags & 8;
    const bool stop_given = flags & 16;

    if (row_given && row < r->window_top) {
        raise_error(runtime_error::illegal_function_call);
        return;
    }
    // The start-up screen grows once to 80 x 50 for a row beyond it. The first request for
    // such a row uses that chance up, even one refused for its row or another argument.
    const bool row_beyond = row_given && row > r->window_bottom && row != r->height;
    const bool may_grow = row_beyond && (r->flags & image_is_page) && screen_is_startup_text();
    if (may_grow) end_startup_text();
    // The other arguments are checked before the screen grows: a refused request changes
    // nothing, not even the screen geometry.
    if ((column_given && (column < 1 || column > r->width)) ||
        (visible_given && (visible < 0 || visible > 1)) ||
        (start_given && (start < 0 || start > 31)) || (stop_given && (stop < 0 || stop > 31)) ||
        (row_beyond && (!may_grow || row > 50))) {
        raise_error(runtime_error::illegal_function_call);
        return;
    }
    if (row_beyond) {
        switch_to_80x50();
        r = destination_image();
    }

    if (row_given) {
        r->cursor_row = static_cast<int16_t>(row);
        r->pending_wrap = 0;
    }
    if (column_given) {
        r->cursor_column = static_cast<int16_t>(column);
        r->pending_wrap = 0;
    }
    if (!row_given && !column_given && r->pending_wrap) r->pending_wrap = 2;

    // The cursor shape and visibility are the screen's, so a page passes them to every page.
    const bool is_page = r->flags & image_is_page;
    if (visible_given) {
        r->cursor_visible = visible ? 1 : 0;
        if (is_page)
            for (int32_t p = 0; p < page_count(); ++p)
                if (image_record* page = image_by_record(page_record(p)))
                    page->cursor_visible = r->cursor_visible;
    }
    if (start_given) r->cursor_start = static_cast<uint8_t>(start);
    if (stop_given) r->cursor_stop = static_cast<uint8_t>(stop);
    if ((start_given || stop_given) && is_page) {
        for (int32_t p = 0; p < page_count(); ++p) {
            if (image_record* page = image_by_record(page_record(p))) {
                page->cursor_start = r->cursor_start;
                page->cursor_stop = r->cursor_stop;
            }
        }
    }
}

int32_t cursor_row() {
    const image_record* r = destination_image();
    if (!r) return 0;
    if (!r->pending_wrap) return r->cursor_row;
    return r->cursor_row < r->window_bottom ? r->cursor_row + 1 : r->window_bottom;
}

int32_t cursor_column() {
    const image_record* r = destination_image();
    if (!r) return 0;
    return r->pending_wrap ? 1 : r->cursor_column.load();
}

} // namespace gh
