// Text output on the 80 x 25 screen: a 76-character line printed and ended at the bottom row,
// so that every line scrolls the page, and the prompt's copy of page 0 to page 1 and back.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/core/low_memory.h"
#include "runtime/core/shared_words.h"
#include "runtime/screen/pages.h"
#include "runtime/screen/text_output.h"
#include "runtime/strings/text_string.h"

namespace {

// A fresh runtime screen, as start-up makes it, with the program's page 1 made too.
void fresh_screen() {
    gh::reset_control_words();
    gh::clear_low_memory();
    gh::init_string_storage();
    gh::init_image_table();
    gh::set_screen_mode(0, 0, 0, 0);
    gh::get_page(1);
}

const std::string line_76 =
    "You stand at the entrance of an old stone structure, half sunk in the hill..";

void print_line_with_scroll(benchmark::State& state) {
    fresh_screen();
    const int32_t mark = gh::temp_mark();
    // Fill the screen first: from then on every line ends at the bottom and scrolls.
    for (int i = 0; i < 30; ++i) {
        gh::print_string(gh::new_string_from_literal(line_76.data(), 76));
        gh::print_newline();
        gh::release_temporaries(mark, 0);
    }
    for (auto _ : state) {
        gh::print_string(gh::new_string_from_literal(line_76.data(), 76));
        gh::print_newline();
        gh::release_temporaries(mark, 0);
    }
    benchmark::DoNotOptimize(gh::display_image()->data);
}
BENCHMARK(print_line_with_scroll);

void copy_page_there_and_back(benchmark::State& state) {
    fresh_screen();
    for (auto _ : state) {
        gh::copy_page(0, 1);
        gh::copy_page(1, 0);
    }
    benchmark::DoNotOptimize(gh::display_image()->data);
}
BENCHMARK(copy_page_there_and_back);

} // namespace

BENCHMARK_MAIN();
