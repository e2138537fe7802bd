// Frame builder cost on the 80 x 25 screen: the first full frame, one changed cell and
// nothing changed, against a plain memset and memcpy of the 1,024,000-byte frame as floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime/core/shared_words.h"
#include "runtime/display/fonts/fonts.h"
#include "runtime/display/frame_builder.h"
#include "runtime/screen/image_record.h"

namespace {

constexpr int columns = 80, rows = 25;
constexpr std::size_t frame_bytes = 640 * 400 * 4;

struct bench_page {
    std::vector<uint8_t> cells = std::vector<uint8_t>(columns * rows * 2);
    std::vector<uint32_t> palette = std::vector<uint32_t>(256);
    gh::image_record record{};

    bench_page() {
        gh::reset_control_words();
        gh::init_fonts_and_palettes();
        gh::init_frame_ring();
        // A screen full of varied text in several colours, like a busy game screen.
        for (int i = 0; i < columns * rows; ++i) {
            cells[i * 2] = static_cast<uint8_t>(33 + (i * 7) % 200);
            cells[i * 2 + 1] = static_cast<uint8_t>(0x02 + (i / 80) % 14);
        }
        std::memcpy(palette.data(), gh::default_palette_256, sizeof(uint32_t) * 16);
        record.mode = 0;
        record.is_text = 1;
        record.width = columns;
        record.height = rows;
        record.font = 16;
        record.data = cells.data();
        record.palette = palette.data();
        record.cursor_column = record.cursor_row = 1;
        record.cursor_start = record.cursor_stop = 4;
        gh::build_frame_from(&record); // buffers allocated once, as in a running game
    }
};

void full_frame(benchmark::State& state) {
    bench_page page;
    for (auto _ : state) {
        gh::shared.previous_frame_valid = 0;
        gh::build_frame_from(&page.record);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame_bytes));
}
BENCHMARK(full_frame);

void one_changed_cell(benchmark::State& state) {
    bench_page page;
    uint8_t c = 'a';
    for (auto _ : state) {
        page.cells[(12 * columns + 40) * 2] = c;
        c = c == 'a' ? 'b' : 'a';
        gh::build_frame_from(&page.record);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame_bytes));
}
BENCHMARK(one_changed_cell);

void nothing_changed(benchmark::State& state) {
    bench_page page;
    for (auto _ : state)
        gh::build_frame_from(&page.record);
}
BENCHMARK(nothing_changed);

// The floors write into a ring of three frame buffers, as the builder does, so that both
// pay the same cache misses.
struct frame_ring_floor {
    std::vector<uint8_t> frames[3] = {std::vector<uint8_t>(frame_bytes, 1),
                                      std::vector<uint8_t>(frame_bytes, 2),
                                      std::vector<uint8_t>(frame_bytes, 3)};
    int next = 0;
};

void memset_floor(benchmark::State& state) {
    frame_ring_floor ring;
    uint8_t v = 0;
    for (auto _ : state) {
        std::memset(ring.frames[ring.next].data(), v++, frame_bytes);
        ring.next = (ring.next + 1) % 3;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame_bytes));
}
BENCHMARK(memset_floor);

void memcpy_floor(benchmark::State& state) {
    frame_ring_floor ring;
    for (auto _ : state) {
        int from = (ring.next + 2) % 3; // the newest frame into the next one
        std::memcpy(ring.frames[ring.next].data(), ring.frames[from].data(), frame_bytes);
        ring.next = (ring.next + 1) % 3;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame_bytes));
}
BENCHMARK(memcpy_floor);

} // namespace

BENCHMARK_MAIN();
