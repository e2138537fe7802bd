// Whole-process figures of the game played in a terminal (a tmux of its own, no X) and as plain
// lines (on pipes): the bytes and write calls each makes and its processor use while the prompt
// counts down, in the terminal at 80 x 25 and at 80 x 24, each the median over the runs; in
// each run they are measured one after the other. The window's processor use at the prompt
// comes from process_bench in the same scripts/bench run. Then once, the game behind a slow
// link (pty_slow_link: 2,400 B/s, each write a packet with SSH's and TCP/IP's overhead): how
// late a key's echo comes after 5 s and after the given time at the prompt (the median of five
// keys), and how much of the link the prompt's pictures take. How much of each delay is the
// game's own, key to write, goes to stderr.
// Output: one CSV line per figure, "figure,value".
//
// usage: terminal_bench <game executable> [runs] [seconds] [seconds at the prompt on the link]
#include <cctype>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "bench/process_figures.h"
#include "game/texts.h"
#include "tests/support/pipe_harness.h"
#include "tests/support/pty_screen.h"
#include "tests/support/pty_slow_link.h"
#include "tests/support/tmux_harness.h"

namespace {

using namespace gh::bench;
using gh::testing::pty_screen;
using gh::testing::slow_link_terminal;
using gh::testing::tmux_terminal;

struct run_result {
    double bytes_per_second = NAN;
    double writes_per_second = NAN;
    double cpu_percent = NAN;
};

// The countdown on row 2 ("" when there is none).
std::string countdown(const std::vector<std::string>& rows) {
    static const std::regex shape(" {30,36}\\d{1,2}:[\\d.]+");
    return rows.size() >= 2 && std::regex_match(rows[1], shape) ? rows[1] : "";
}

run_result measure(const std::string& game, double seconds, int rows) {
    run_result result;
    tmux_terminal term({game, "--terminal"}, 80, rows);
    if (!term.error().empty() || !term.wait_for_text(std::string(gh::texts::introduction[3]))) {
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
    const double writes_before = write_calls(pid);
    const double cpu_before = process_cpu_seconds(pid);
    const auto start = std::chrono::steady_clock::now();
    sleep_for_ms(seconds * 1000);
    const double wall = ms_since(start) / 1000;
    result.bytes_per_second = (bytes_written(pid) - bytes_before) / wall;
    result.writes_per_second = (write_calls(pid) - writes_before) / wall;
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

struct link_result {
    double early_echo_ms = NAN; // after 5 s at the prompt
    double echo_ms = NAN;       // after the whole time: the median of five keys a second apart
    double load_percent = NAN;  // of the link, bytes and overhead, while the prompt ran
};

constexpr gh::testing::link_speed slow_link{2400, gh::testing::ssh_packet_overhead};

// The game at 80 x 24 behind the slow link: a key at the prompt after 5 s and five at the end
// of the time, a second apart, each timed from the key to its echo's arrival.
link_result measure_link(const std::string& game, double seconds) {
    link_result result;
    slow_link_terminal term({game, "--terminal"}, 80, 24, slow_link, {"TERM=xterm-256color"});
    pty_screen screen(80, 24);
    std::size_t next = 0;
    const auto deadline = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000) + 900000);
    // Waits until a row satisfies the test; the packet that made it so, or none.
    auto wait_for_row = [&](const std::function<bool(const std::string&)>& test) {
        std::optional<slow_link_terminal::packet> shown;
        const std::optional<std::size_t> found = term.wait_for(
            [&](const slow_link_terminal::packet& p) {
                screen.feed(p.bytes);
                for (int r = 1; r <= 24; ++r)
                    if (test(screen.row(r))) return true;
                return false;
            },
            next, deadline);
        if (!found) return shown;
        next = *found + 1;
        return std::optional(term.arrived(*found).front());
    };
    if (!term.error().empty() ||
        !wait_for_row([](const std::string& row) { return row == gh::texts::introduction[3]; })) {
        std::fprintf(stderr, "terminal_bench: the introduction did not come over the link\n");
        return result;
    }
    term.type(" ");
    const std::regex countdown_shape(" {30,36}\\d{1,2}:[\\d.]+");
    if (!wait_for_row(
            [&](const std::string& row) { return std::regex_match(row, countdown_shape); })) {
        std::fprintf(stderr, "terminal_bench: the prompt did not come over the link\n");
        return result;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::size_t first_at_prompt = term.arrived_count();
    auto echo_after = [&](double at_seconds, const std::string& key, const std::string& echo) {
        sleep_for_ms(std::max(0.0, at_seconds * 1000 - ms_since(start)));
        const auto typed = std::chrono::steady_clock::now();
        term.type(key);
        const auto shown = wait_for_row([&](const std::string& row) { return row == echo; });
        if (!shown) return static_cast<double>(NAN);
        // Beside the figure: how much of the delay was the game's, how much the link's.
        auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
        std::fprintf(stderr,
                     "terminal_bench: the key after %.0f s: written after %.0f ms, through the "
                     "link after %.0f ms\n",
                     at_seconds, ms(shown->read - typed), ms(shown->arrived - typed));
        return ms(shown->arrived - typed);
    };
    result.early_echo_ms = echo_after(5, "q", "> Q");
    const auto load_until = start + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    std::vector<double> late;
    std::string typed = "> Q";
    for (const char key : std::string("wertz")) {
        typed += static_cast<char>(std::toupper(key));
        late.push_back(
            echo_after(seconds + static_cast<double>(late.size()), std::string(1, key), typed));
    }
    result.echo_ms = median(late);
    // What the game wrote while it was at the prompt, as the link carries it.
    double carried = 0;
    for (const slow_link_terminal::packet& p : term.arrived(first_at_prompt))
        if (p.read < load_until)
            carried += static_cast<double>(p.bytes.size() + slow_link.packet_overhead);
    result.load_percent = 100 * carried / (slow_link.bytes_per_second * seconds);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <game> [runs] [seconds] [link seconds]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const double seconds = argc > 3 ? std::max(1.0, std::atof(argv[3])) : 10;
    const double link_seconds = argc > 4 ? std::max(6.0, std::atof(argv[4])) : 300;
    std::vector<double> bytes, writes, bytes_24, writes_24, cpu, plain_bytes, plain_cpu;
    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "terminal_bench: run %d of %d\n", run + 1, runs);
        const run_result r = measure(argv[1], seconds, 25);
        bytes.push_back(r.bytes_per_second);
        writes.push_back(r.writes_per_second);
        cpu.push_back(r.cpu_percent);
        const run_result r24 = measure(argv[1], seconds, 24);
        bytes_24.push_back(r24.bytes_per_second);
        writes_24.push_back(r24.writes_per_second);
        const run_result p = measure_plain(argv[1], seconds);
        plain_bytes.push_back(p.bytes_per_second * 60);
        plain_cpu.push_back(p.cpu_percent);
    }
    std::fprintf(stderr, "terminal_bench: %.0f s at the prompt behind a 2,400 B/s link\n",
                 link_seconds);
    const link_result link = measure_link(argv[1], link_seconds);
    std::printf("terminal_prompt_bytes_per_second,%.0f\n", median(bytes));
    std::printf("terminal_prompt_writes_per_second,%.1f\n", median(writes));
    std::printf("terminal_prompt_bytes_per_second_80x24,%.0f\n", median(bytes_24));
    std::printf("terminal_prompt_writes_per_second_80x24,%.1f\n", median(writes_24));
    std::printf("terminal_prompt_cpu_percent,%.2f\n", median(cpu));
    std::printf("plain_prompt_bytes_per_minute,%.0f\n", median(plain_bytes));
    std::printf("plain_prompt_cpu_percent,%.2f\n", median(plain_cpu));
    std::printf("slow_link_seconds,%.0f\n", link_seconds);
    std::printf("slow_link_early_echo_ms,%.0f\n", link.early_echo_ms);
    std::printf("slow_link_echo_ms,%.0f\n", link.echo_ms);
    std::printf("slow_link_load_percent,%.0f\n", link.load_percent);
    return 0;
}
