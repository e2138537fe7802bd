// Whole-process figures of the game played in a terminal (a tmux of its own, no X) and as plain
// lines (on pipes): the bytes each writes and its processor use while the prompt counts down,
// each the median over the runs; in each run the two are measured one after the other. The
// window's processor use at the prompt comes from process_bench in the same scripts/bench run.
// Output: one CSV line per figure, "figure,value".
//
// usage: terminal_bench <game executable> [runs] [seconds]
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "bench/process_figures.h"
#include "game/texts.h"
#include "tests/support/pipe_harness.h"
#include "tests/support/tmux_harness.h"

namespace {

using namespace gh::bench;
using gh::testing::tmux_terminal;

struct run_result {
    double bytes_per_second = NAN;
    double cpu_percent = NAN;
};

// The countdown on row 2 ("" when there is none).
std::string countdown(const std::vector<std::string>& rows) {
    static const std::regex shape(" {30,36}\\d{1,2}:[\\d.]+");
    return rows.size() >= 2 && std::regex_match(rows[1], shape) ? rows[1] : "";
}

run_result measure(const std::string& game, double seconds) {
    run_result result;
    tmux_terminal term({game, "--terminal"});
    if (!term.error().empty() || !term.wait_for_row(6, std::string(gh::texts::introduction[3]))) {
        std::fprintf(stderr, "terminal_bench: the introduction did not come\n");
        return result;
    }
    term.type(" ");
    std::string first;
    const bool running = term.wait_until([&](const auto& rows) {
        return !(first = countdown(rows)).empty();
    }) && term.wait_until([&](const auto& rows) {
        const std::string now = countdown(rows);
        return !now.empty() && now != first;
    });
    const pid_t pid = term.program_pid();
    if (!running || pid <= 0) {
        std::fprintf(stderr, "terminal_bench: the prompt did not run\n");
        return result;
    }
    const double bytes_before = bytes_written(pid);
    const double cpu_before = process_cpu_seconds(pid);
    const auto start = std::chrono::steady_clock::now();
    sleep_for_ms(seconds * 1000);
    const double wall = ms_since(start) / 1000;
    result.bytes_per_second = (bytes_written(pid) - bytes_before) / wall;
    result.cpu_percent = 100 * (process_cpu_seconds(pid) - cpu_before) / wall;
    term.keys({"C-c"});
    term.wait_for_exit();
    return result;
}

// The game as plain lines, its prompt waiting: what it writes once the prompt is printed, per
// minute, and its processor use.
run_result measure_plain(const std::string& game, double seconds) {
    run_result result;
    gh::testing::piped_program plain({game, "--plain"}, {"LC_ALL=C.UTF-8"});
    plain.type("\n"); // past the introduction
    if (!plain.error().empty() || !plain.wait_for_output("> ")) {
        std::fprintf(stderr, "terminal_bench: the plain prompt did not come\n");
        return result;
    }
    const pid_t pid = plain.pid();
    const double bytes_before = bytes_written(pid);
    const double cpu_before = process_cpu_seconds(pid);
    const auto start = std::chrono::steady_clock::now();
    sleep_for_ms(seconds * 1000);
    const double wall = ms_since(start) / 1000;
    result.bytes_per_second = (bytes_written(pid) - bytes_before) / wall;
    result.cpu_percent = 100 * (process_cpu_seconds(pid) - cpu_before) / wall;
    plain.close_input();
    plain.wait_for_exit();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <game> [runs] [seconds]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const double seconds = argc > 3 ? std::max(1.0, std::atof(argv[3])) : 10;
    std::vector<double> bytes, cpu, plain_bytes, plain_cpu;
    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "terminal_bench: run %d of %d\n", run + 1, runs);
        const run_result r = measure(argv[1], seconds);
        bytes.push_back(r.bytes_per_second);
        cpu.push_back(r.cpu_percent);
        const run_result p = measure_plain(argv[1], seconds);
        plain_bytes.push_back(p.bytes_per_second * 60);
        plain_cpu.push_back(p.cpu_percent);
    }
    std::printf("terminal_prompt_bytes_per_second,%.0f\n", median(bytes));
    std::printf("terminal_prompt_cpu_percent,%.2f\n", median(cpu));
    std::printf("plain_prompt_bytes_per_minute,%.0f\n", median(plain_bytes));
    std::printf("plain_prompt_cpu_percent,%.2f\n", median(plain_cpu));
    return 0;
}
