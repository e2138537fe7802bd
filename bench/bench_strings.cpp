// String temporaries as the game makes them: the turn screen's statement that prints the
// moves (two literals, a number turned into text and a concatenation) and the prompt's
// countdown, both made and released back to the statement's mark as a statement ends.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/timed_prompt.h"
#include "runtime/core/shared_words.h"
#include "runtime/strings/number_format.h"
#include "runtime/strings/text_string.h"

namespace {

void fresh_strings() {
    gh::reset_control_words();
    gh::init_string_storage();
}

gh::text_string* literal(const char* text) {
    return gh::new_string_from_literal(text, static_cast<int32_t>(std::strlen(text)));
}

void turn_screen_moves_statement(benchmark::State& state) {
    fresh_strings();
    const int32_t mark = gh::temp_mark();
    int64_t moves = 0;
    for (auto _ : state) {
        gh::text_string* label = literal("Moves: ");
        gh::text_string* count = gh::concatenate(gh::number_to_text(moves++ % 1000), literal(" "));
        benchmark::DoNotOptimize(label);
        benchmark::DoNotOptimize(count->text);
        gh::release_temporaries(mark, 0);
    }
}
BENCHMARK(turn_screen_moves_statement);

void prompt_countdown_statement(benchmark::State& state) {
    fresh_strings();
    const int32_t mark = gh::temp_mark();
    long double remaining = 600;
    for (auto _ : state) {
        gh::text_string* text = gh::countdown_text(remaining);
        benchmark::DoNotOptimize(text->text);
        gh::release_temporaries(mark, 0);
        remaining = remaining > 0.04L ? remaining - 0.0333L : 600;
    }
}
BENCHMARK(prompt_countdown_statement);

} // namespace

BENCHMARK_MAIN();
