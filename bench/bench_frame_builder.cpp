// Frame builder cost on the 80 x 25 screen: the first full frame, one changed cell and
// nothing changed, against a plain memset and memcpy of the 1,024,000-byte frame as floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "runtime/core/shared_words.h"
#include "runtime/fonts/fonts.h"
#include "runtime/frames/frame_builder.h"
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
        // Every frame of the ring gets its buffer once, as in a running game.
        for (int i = 0; i < gh::frame_ring_size; ++i) {
            gh::shared.previous_frame_valid = 0;
            gh::build_frame_from(&record);
        }
    }
};

// The frame the next build takes: a free one (the highest index), else the oldest ready one.
gh::software_frame& frame_to_take() {
    gh::software_frame* chosen = nullptr;
    for (gh::software_frame& f : gh::frame_ring)
        if (f.state() == gh::frame_state::ready && (!chosen || f.order() < chosen->order()))
            chosen = &f;
    for (gh::software_frame& f : gh::frame_ring)
        if (f.state() == gh::frame_state::free) chosen = &f;
    return *chosen;
}

// The newest finished frame, which a build copies from.
const gh::software_frame& newest_frame() {
    const gh::software_frame* newest = &gh::frame_ring[0];
    for (const gh::software_frame& f : gh::frame_ring)
        if (f.order() > newest->order()) newest = &f;
    return *newest;
}

// The builder and its floors are timed on the same buffers in the same cache state: before
// each timed step the frame about to be written is written once untimed, so that neither the
// builder nor the floor finds it in cache by the luck of the run (a floor whose buffer stayed
// in cache while the frame's did not moved threefold between runs). Only the step is timed.
template <typename Step> void timed_on_warm_frame(benchmark::State& state, Step step) {
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        std::memset(frame_to_take().pixels, 0, frame_bytes);
        benchmark::ClobberMemory();
        const auto start = clock::now();
        step();
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame_bytes));
}

void full_frame(benchmark::State& state) {
    bench_page page;
    timed_on_warm_frame(state, [&] {
        gh::shared.previous_frame_valid = 0;
        gh::build_frame_from(&page.record);
    });
}
BENCHMARK(full_frame)->UseManualTime();

void one_changed_cell(benchmark::State& state) {
    bench_page page;
    uint8_t c = 'a';
    timed_on_warm_frame(state, [&] {
        page.cells[(12 * columns + 40) * 2] = c;
        c = c == 'a' ? 'b' : 'a';
        gh::build_frame_from(&page.record);
    });
}
BENCHMARK(one_changed_cell)->UseManualTime();

void nothing_changed(benchmark::State& state) {
    bench_page page;
    for (auto _ : state)
        gh::build_frame_from(&page.record);
}
BENCHMARK(nothing_changed);

// The floors write the frame the builder would take next, as a build does: a memset of the
// whole frame for a full build, a copy of the newest frame into it for a build of changed
// cells.
void memset_floor(benchmark::State& state) {
    bench_page page;
    uint8_t v = 0;
    timed_on_warm_frame(state, [&] { std::memset(frame_to_take().pixels, v++, frame_bytes); });
}
BENCHMARK(memset_floor)->UseManualTime();

void memcpy_floor(benchmark::State& state) {
    bench_page page;
    timed_on_warm_frame(
        state, [&] { std::memcpy(frame_to_take().pixels, newest_frame().pixels, frame_bytes); });
}
BENCHMARK(memcpy_floor)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
