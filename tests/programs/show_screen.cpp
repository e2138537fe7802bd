// A program for the window tests: known text in several colours, a blinking cell and
// characters from every part of code page 437, printed through the text output; then the
// display page's cells are written to the file named by the first argument (an absolute
// path: the runtime works in the program's directory) and the program waits until its
// window is closed.
#include <cstdio>
#include <string>

#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/input/key_buffers.h"
#include "runtime/screen/pages.h"
#include "runtime/screen/text_output.h"
#include "runtime/startup/runtime_main.h"
#include "runtime/strings/text_string.h"

namespace {

const char* dump_path = nullptr;
int32_t mark = 0;

void end_statement() {
    gh::release_temporaries(mark, 0);
    if (gh::shared.event_pending.load()) gh::statement_check(0);
}

void out(const std::string& bytes) {
    gh::print_string(gh::new_string_from_literal(bytes.data(), static_cast<int32_t>(bytes.size())));
    end_statement();
}

void colours(int32_t foreground, int32_t background) {
    gh::set_colors(foreground, background, 0, 3);
    end_statement();
}

void at(int32_t row, int32_t column) {
    gh::locate_cursor(row, column, 0, 0, 0, 3);
    end_statement();
}

// Every code that the text output prints as a glyph rather than acting on: 0-6, 8, 14-27
// and 32-255, in rows of 64.
std::string printable_codes() {
    std::string codes;
    for (int c = 0; c < 256; ++c) {
        bool control = c == 7 || (c >= 9 && c <= 13) || (c >= 28 && c <= 31);
        if (!control) codes += static_cast<char>(c);
    }
    return codes;
}

void show_screen() {
    mark = gh::temp_mark();
    colours(15, 1);
    at(1, 1);
    out(" Gravenhold window test ");

    at(3, 1);
    for (int32_t fg = 0; fg < 16; ++fg) {
        colours(fg, fg == 0 ? 7 : 0);
        out("fg" + std::to_string(fg) + " ");
    }
    at(4, 1);
    for (int32_t bg = 0; bg < 8; ++bg) {
        colours(bg == 7 ? 0 : 15, bg);
        out(" bg" + std::to_string(bg) + " ");
    }

    colours(10, 0);
    const std::string codes = printable_codes();
    for (std::size_t start = 0, row = 6; start < codes.size(); start += 64, ++row) {
        at(static_cast<int32_t>(row), 1);
        out(codes.substr(start, 64));
    }

    colours(14 + 16, 4); // blinking yellow on red
    at(12, 10);
    out("*BLINK*");
    colours(7, 0);
    at(14, 1);
    out("The quick brown fox jumps over the lazy dog. 0123456789");

    if (dump_path) {
        const gh::image_record* page = gh::display_image();
        if (std::FILE* file = std::fopen(dump_path, "wb")) {
            std::fwrite(page->data, 1, static_cast<std::size_t>(page->width) * page->height * 2,
                        file);
            std::fclose(file);
        }
    }
    for (;;) {
        gh::timed_wait(1, true);
        end_statement();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) dump_path = argv[1];
    return gh::runtime_main(argc, argv, show_screen);
}
