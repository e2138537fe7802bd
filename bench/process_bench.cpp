// Whole-process figures of the real executable in a real window (the X display in $DISPLAY,
// normally the Xvfb that scripts/bench starts), each beside the same figure for the minimal
// freeglut program, measured in the same run:
//   - start-up: from exec to the first capture that shows the first screen's text;
//   - processor time per second of wall time while the prompt counts down, and while a
//     "PRESS ANY KEY..." screen waits (the minimal program only idles at 30 redraws a second);
//     the prompt's also with the window as large as the screen (maximised; without a window
//     manager a resize to the screen's size) and in full screen, in the same run;
//   - key-to-screen latency: from an XTEST key press to the first capture of the echo cell
//     that decodes to the typed letter, p50 and p95 over a number of keys, in the 640 x 400
//     window and in the window as large as the screen;
//   - a command after a flood: Backspace tapped about 300 times a second for some seconds at
//     the prompt (each tap two key codes), then LOOK and Enter; the time from the Enter to the
//     first capture that shows the answer (the exits screen);
//   - how many times a second the countdown changes on the screen while nothing is typed;
//   - peak resident memory (VmHWM) at the end of the run.
// Every figure is the median over the runs. Output: one CSV line per figure,
// "figure,program value,minimal value", then "renderer,<GL renderer string>".
//
// usage: process_bench <game executable> <minimal executable> [runs] [seconds] [keys]
//                      [flood seconds]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_figures.h"
#include "game/texts.h"
#include "tests/support/x11_window_harness.h"

namespace {

using namespace gh::testing;
using namespace gh::bench;
using clock_type = std::chrono::steady_clock;
using std::chrono::duration;

// Nearest-rank percentile.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    std::size_t rank = static_cast<std::size_t>(std::ceil(p / 100 * values.size()));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

bool row_contains(const decoded_screen& screen, const std::string& text) {
    for (int32_t row = 0; row < screen.rows; ++row)
        if (screen.row_text(row).find(text) != std::string::npos) return true;
    return false;
}

// The last row that begins with the prompt, or -1.
int32_t prompt_row(const decoded_screen& screen) {
    for (int32_t row = screen.rows - 1; row >= 0; --row)
        if (screen.row_text(row).rfind("> ", 0) == 0) return row;
    return -1;
}

// Reads single cells straight from the root window on a connection of its own: far cheaper
// than capturing and decoding the whole window, so the latency is sampled finely. Without a
// window manager the root window holds the program window's pixels as they are on screen.
class cell_reader {
  public:
    cell_reader() : display_(XOpenDisplay(nullptr)) {}
    ~cell_reader() {
        if (display_) XCloseDisplay(display_);
    }
    cell_reader(const cell_reader&) = delete;
    cell_reader& operator=(const cell_reader&) = delete;

    // The cell whose top-left pixel is at (x, y), drawn at a whole-number scale: each of its
    // pixels is read at the middle of the square that shows it.
    std::optional<decoded_cell> read(int32_t x, int32_t y, int32_t scale = 1) {
        if (!display_) return std::nullopt;
        XImage* image =
            XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(8 * scale),
                      static_cast<unsigned>(16 * scale), AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        uint32_t pixels[16 * 8];
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 8; ++col)
                pixels[row * 8 + col] =
                    static_cast<uint32_t>(
                        XGetPixel(image, col * scale + scale / 2, row * scale + scale / 2)) &
                    0xFFFFFFu;
        XDestroyImage(image);
        return decode_cell(pixels, 8);
    }

    // The pixels of a strip of cells on one text row, as bytes to compare.
    std::string strip(int32_t x, int32_t y, int32_t cells) {
        if (!display_) return {};
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y,
                                  static_cast<unsigned>(cells * 8), 16, AllPlanes, ZPixmap);
        if (!image) return {};
        std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * 16);
        XDestroyImage(image);
        return bytes;
    }

  private:
    Display* display_;
};

struct run_result {
    double startup_ms = NAN;
    double prompt_cpu = NAN;
    double maximised_cpu = NAN;   // the prompt in a window as large as the screen
    double full_screen_cpu = NAN; // the prompt in full screen (Alt+Enter once: stretched)
    double waiting_cpu = NAN;
    double latency_p50 = NAN;
    double latency_p95 = NAN;
    double maximised_latency_p50 = NAN; // the same keys in the window as large as the screen
    double maximised_latency_p95 = NAN;
    double flood_answer_ms = NAN;
    double countdown_rate = NAN;
    double peak_mib = NAN;
};

struct settings {
    std::string game;
    std::string minimal;
    int runs = 3;
    double seconds = 10;
    int keys = 50;
    double flood_seconds = 5;
    // PROCESS_BENCH_HOLD=prompt or waiting: bring the game to that state, then only hold it
    // there for the given seconds (for a profiler attached to the printed process id).
    std::string hold;
};

[[noreturn]] void fail(x11_window_harness& harness, const std::string& what) {
    std::fprintf(stderr, "process_bench: %s (%s)\n", what.c_str(), harness.error().c_str());
    const decoded_screen& screen = harness.last_screen();
    if (!screen.cells.empty())
        for (int32_t row = 0; row < screen.rows; ++row)
            std::fprintf(stderr, "| %s\n", screen.row_text(row).c_str());
    if (!harness.last_capture().pixels.empty()) {
        save_ppm(harness.last_capture(), "/tmp/process_bench-last.ppm");
        std::fprintf(stderr, "last capture: /tmp/process_bench-last.ppm\n");
    }
    std::exit(1);
}

// Starts the program and returns the milliseconds from exec until a capture shows the text.
double start_and_wait_for(x11_window_harness& harness, const program_launch& launch,
                          const std::string& first_text) {
    const auto exec_time = clock_type::now();
    if (!harness.start(launch)) fail(harness, "cannot start " + launch.path);
    if (!harness.find_window()) fail(harness, "no window from " + launch.path);
    if (!harness.move_to_origin()) fail(harness, "cannot move the window");
    if (!harness.wait_for_screen(
            [&](const decoded_screen& screen) { return row_contains(screen, first_text); }))
        fail(harness, "the first screen of " + launch.path + " did not appear");
    const double startup = ms_since(exec_time);
    harness.focus();
    return startup;
}

// Where the picture lies in the window: at 1 x in the top-left corner, or scaled by a whole
// number and centred (a window larger than the picture).
struct picture_place {
    int32_t x = 0, y = 0, scale = 1;
};

// Types letters at a prompt whose echo starts at (row, column) and returns the latency of
// each, from the XTEST press to the first read of the echo cell that shows the letter. The
// pause before each key varies so that presses fall at every point of the program's pacing.
std::vector<double> echo_latencies(x11_window_harness& harness, int32_t row, int32_t column,
                                   int keys, picture_place place = {}) {
    cell_reader reader;
    window_geometry origin = harness.geometry();
    origin.x += place.x;
    origin.y += place.y;
    const int32_t s = place.scale;
    std::vector<double> latencies;
    uint32_t random = 12345;
    for (int i = 0; i < keys && column < 79; ++i, ++column) {
        random = random * 1103515245u + 12345u;
        sleep_for_ms(20 + (random >> 16) % 50);
        const char letter = static_cast<char>('a' + (i * 7) % 26);
        const auto pressed = clock_type::now();
        harness.tap(static_cast<unsigned long>(letter));
        bool shown = false;
        while (ms_since(pressed) < 5000) {
            std::optional<decoded_cell> cell =
                reader.read(origin.x + column * 8 * s, origin.y + row * 16 * s, s);
            if (cell && cell->known && cell->character == letter - 'a' + 'A') {
                shown = true;
                break;
            }
            sleep_for_ms(1);
        }
        if (!shown) fail(harness, "a typed letter was not echoed");
        latencies.push_back(ms_since(pressed));
    }
    return latencies;
}

// How often a second the countdown (row 2 from column 32) shows a new picture while nothing is
// typed: each prompt pass prints the time to the millisecond, so each pass changes it.
double countdown_changes_per_second(x11_window_harness& harness, double seconds) {
    cell_reader reader;
    const window_geometry origin = harness.geometry();
    std::string last = reader.strip(origin.x + 31 * 8, origin.y + 16, 12);
    int changes = 0;
    const auto start = clock_type::now();
    while (ms_since(start) < seconds * 1000) {
        sleep_for_ms(2);
        std::string now = reader.strip(origin.x + 31 * 8, origin.y + 16, 12);
        if (!now.empty() && now != last) ++changes;
        last = std::move(now);
    }
    return changes / (ms_since(start) / 1000);
}

void end_program(x11_window_harness& harness) {
    harness.request_close();
    if (!harness.wait_exit()) fail(harness, "the program did not end after a close request");
}

void end_program(x11_window_harness& harness);

bool has_size(x11_window_harness& harness, int32_t width, int32_t height) {
    return harness.wait_for_geometry(
        [&](const window_geometry& g) { return g.width == width && g.height == height; });
}

// The prompt's processor time with the picture scaled to the screen: in a window of the
// screen's size (and there the key-to-screen latency of the prompt's row), then in full
// screen; the window is back at 640 x 400 at the origin after, the typed letters taken back.
void measure_scaled_prompt(x11_window_harness& harness, const settings& config, int32_t row,
                           run_result& result) {
    const window_geometry screen = harness.screen_size();
    harness.request_resize(screen.width, screen.height);
    if (!has_size(harness, screen.width, screen.height))
        fail(harness, "cannot maximise the window");
    sleep_for_ms(1000);
    result.maximised_cpu = cpu_percent_over(harness.pid(), config.seconds);
    const int32_t scale = std::min(screen.width / 640, screen.height / 400);
    if (scale >= 2) {
        const picture_place place{(screen.width - 640 * scale) / 2,
                                  (screen.height - 400 * scale) / 2, scale};
        std::vector<double> latencies = echo_latencies(harness, row, 2, config.keys, place);
        result.maximised_latency_p50 = percentile(latencies, 50);
        result.maximised_latency_p95 = percentile(latencies, 95);
        for (std::size_t i = 0; i < latencies.size(); ++i)
            harness.tap(XK_BackSpace);
    }
    harness.request_resize(640, 400);
    if (!has_size(harness, 640, 400)) fail(harness, "the window did not come back to 640 x 400");
    harness.tap(XK_Return, key_alt);
    if (!has_size(harness, screen.width, screen.height)) fail(harness, "no full screen");
    sleep_for_ms(1000);
    result.full_screen_cpu = cpu_percent_over(harness.pid(), config.seconds);
    for (int press = 0; press < 4; ++press)
        harness.tap(XK_Return, key_alt);
    if (!has_size(harness, 640, 400)) fail(harness, "full screen did not end");
    if (!harness.move_to_origin()) fail(harness, "cannot move the window");
    harness.focus();
    if (!harness.wait_for_screen([&](const decoded_screen& screen) {
            return screen.row_text(row).find_first_not_of(' ', 2) == std::string::npos;
        }))
        fail(harness, "the letters typed in the large window were not taken back");
    sleep_for_ms(500);
}

// True when the run was to stop at this state: it has been held there and the game ended.
bool held_at(const settings& config, const char* state, x11_window_harness& harness) {
    if (config.hold != state) return false;
    std::fprintf(stderr, "process_bench: holding process %d at the %s for %.0f s\n",
                 static_cast<int>(harness.pid()), state, config.seconds);
    sleep_for_ms(config.seconds * 1000);
    end_program(harness);
    return true;
}

// A harness on a fresh connection. The X server may refuse a connection for a moment right
// after a client went away, so a refusal is tried again for a few seconds.
std::unique_ptr<x11_window_harness> connect_harness() {
    auto harness = std::make_unique<x11_window_harness>();
    for (int attempt = 0; !harness->available() && attempt < 50; ++attempt) {
        sleep_for_ms(100);
        harness = std::make_unique<x11_window_harness>();
    }
    if (!harness->available()) fail(*harness, "cannot connect to the X display");
    return harness;
}

run_result measure_game(const settings& config) {
    const std::unique_ptr<x11_window_harness> connection = connect_harness();
    x11_window_harness& harness = *connection;
    run_result result;
    result.startup_ms = start_and_wait_for(harness, {config.game, {}, {}, ""},
                                           std::string(gh::texts::introduction[0]));

    // Any key ends the introduction; the prompt then counts down 30 times a second.
    harness.tap(XK_space);
    int32_t row = -1;
    if (!harness.wait_for_screen([&](const decoded_screen& screen) {
            row = prompt_row(screen);
            return row >= 0 && row_contains(screen, "Moves");
        }))
        fail(harness, "the prompt did not appear");
    if (held_at(config, "prompt", harness)) return result;
    sleep_for_ms(1000); // let the start settle
    result.prompt_cpu = cpu_percent_over(harness.pid(), config.seconds);
    measure_scaled_prompt(harness, config, row, result);

    result.countdown_rate = countdown_changes_per_second(harness, 3);
    std::vector<double> latencies = echo_latencies(harness, row, 2, config.keys);
    result.latency_p50 = percentile(latencies, 50);
    result.latency_p95 = percentile(latencies, 95);

    // The typed letters are no command; at the next prompt a flood of Backspaces, then LOOK,
    // which shows a screen that waits for a key.
    harness.tap(XK_Return);
    if (!harness.wait_for_screen([&](const decoded_screen& screen) {
            row = prompt_row(screen);
            return row >= 0 && screen.row_text(row).find_first_not_of(' ', 2) == std::string::npos;
        }))
        fail(harness, "the next prompt did not appear");
    const auto flood_start = clock_type::now();
    for (int tap = 1; ms_since(flood_start) < config.flood_seconds * 1000; ++tap) {
        harness.tap(XK_BackSpace);
        const double due = tap * 1000.0 / 300;
        if (due > ms_since(flood_start)) sleep_for_ms(due - ms_since(flood_start));
    }
    for (char letter : std::string("look"))
        harness.tap(static_cast<unsigned long>(letter));
    const auto entered = clock_type::now();
    harness.tap(XK_Return);
    if (!harness.wait_for_screen(
            [](const decoded_screen& screen) {
                return row_contains(screen, std::string(gh::texts::press_any_key));
            },
            milliseconds(20000)))
        fail(harness, "the exits screen did not appear after the flood");
    result.flood_answer_ms = ms_since(entered);
    if (held_at(config, "waiting", harness)) return result;
    sleep_for_ms(1000);
    result.waiting_cpu = cpu_percent_over(harness.pid(), config.seconds);

    result.peak_mib = peak_resident_mib(harness.pid());
    end_program(harness);
    return result;
}

run_result measure_minimal(const settings& config, const std::string& renderer_file) {
    const std::unique_ptr<x11_window_harness> connection = connect_harness();
    x11_window_harness& harness = *connection;
    run_result result;
    result.startup_ms = start_and_wait_for(harness, {config.minimal, {renderer_file}, {}, ""},
                                           "Minimal freeglut window.");
    sleep_for_ms(1000);
    result.prompt_cpu = cpu_percent_over(harness.pid(), config.seconds);
    result.waiting_cpu = result.prompt_cpu; // it only ever redraws at 30 a second
    std::vector<double> latencies = echo_latencies(harness, 2, 2, config.keys);
    result.latency_p50 = percentile(latencies, 50);
    result.latency_p95 = percentile(latencies, 95);
    result.peak_mib = peak_resident_mib(harness.pid());
    end_program(harness);
    return result;
}

void print_figure(const char* name, const std::vector<run_result>& game,
                  const std::vector<run_result>& minimal, double run_result::*field) {
    std::vector<double> g, m;
    for (const run_result& r : game)
        g.push_back(r.*field);
    for (const run_result& r : minimal)
        m.push_back(r.*field);
    std::printf("%s,%.2f,%.2f\n", name, median(g), median(m));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <game> <minimal> [runs] [seconds] [keys] [flood seconds]\n",
                     argv[0]);
        return 2;
    }
    settings config;
    config.game = argv[1];
    config.minimal = argv[2];
    if (argc > 3) config.runs = std::max(1, std::atoi(argv[3]));
    if (argc > 4) config.seconds = std::max(1.0, std::atof(argv[4]));
    if (argc > 5) config.keys = std::clamp(std::atoi(argv[5]), 1, 76);
    if (argc > 6) config.flood_seconds = std::max(0.0, std::atof(argv[6]));
    if (const char* hold = std::getenv("PROCESS_BENCH_HOLD")) config.hold = hold;
    {
        x11_window_harness probe;
        if (!probe.available() || !probe.error().empty()) {
            std::fprintf(stderr, "process_bench: %s\n",
                         probe.available() ? probe.error().c_str() : "no X display");
            return 1;
        }
    }

    if (!config.hold.empty()) {
        measure_game(config);
        return 0;
    }
    const std::string renderer_file = "/tmp/process_bench-renderer-" + std::to_string(getpid());
    std::vector<run_result> game, minimal;
    // Alternating, so that a slow spell of the machine falls on both programs alike.
    for (int run = 0; run < config.runs; ++run) {
        std::fprintf(stderr, "process_bench: run %d of %d\n", run + 1, config.runs);
        game.push_back(measure_game(config));
        minimal.push_back(measure_minimal(config, renderer_file));
    }

    print_figure("startup_ms", game, minimal, &run_result::startup_ms);
    print_figure("prompt_cpu_percent", game, minimal, &run_result::prompt_cpu);
    print_figure("maximised_prompt_cpu_percent", game, minimal, &run_result::maximised_cpu);
    print_figure("full_screen_prompt_cpu_percent", game, minimal, &run_result::full_screen_cpu);
    print_figure("waiting_cpu_percent", game, minimal, &run_result::waiting_cpu);
    print_figure("latency_p50_ms", game, minimal, &run_result::latency_p50);
    print_figure("latency_p95_ms", game, minimal, &run_result::latency_p95);
    print_figure("maximised_latency_p50_ms", game, minimal, &run_result::maximised_latency_p50);
    print_figure("maximised_latency_p95_ms", game, minimal, &run_result::maximised_latency_p95);
    print_figure("flood_answer_ms", game, minimal, &run_result::flood_answer_ms);
    print_figure("countdown_per_second", game, minimal, &run_result::countdown_rate);
    print_figure("peak_resident_mib", game, minimal, &run_result::peak_mib);
    std::ifstream renderer(renderer_file);
    std::string name;
    std::getline(renderer, name);
    std::remove(renderer_file.c_str());
    std::printf("renderer,%s\n", name.empty() ? "unknown" : name.c_str());
    return 0;
}
