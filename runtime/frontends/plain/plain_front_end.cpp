#include "runtime/frontends/plain/plain_front_end.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/message_box.h"
#include "runtime/core/shared_words.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/frames/page_picture.h"
#include "runtime/frames/page_reading.h"
#include "runtime/frontends/plain/plain_input.h"
#include "runtime/frontends/plain/plain_text.h"
#include "runtime/frontends/plain/plain_transcript.h"
#include "runtime/input/key_buffers.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"
#include "runtime/input/key_waits.h"
#include "runtime/input/line_turns.h"
#include "runtime/platform/process.h"
#include "runtime/screen/typing_point.h"

namespace gh {

namespace {

// The loop looks at the program and the input this often while nothing arrives.
constexpr int32_t poll_ms = 10;

// A box asked for by another thread, shown and answered by the loop.
struct box_request {
    std::string caption;
    std::string text;
    box_buttons buttons = box_buttons::ok;
    box_answer answer = box_answer::ok;
    bool answered = false; // under box_mutex
};

// Everything the front-end owns. The loop (main thread) alone reads the input, writes the
// output and gives keys; other threads only post boxes.
struct plain_state {
    bool utf8 = false;                // the locale's characters are UTF-8
    bool input_is_a_terminal = false; // which echoes each line the player types
    input_lines input;
    line_turns turns;
    plain_transcript transcript;
    page_reader reader;
    bool ending = false;
    bool output_gone = false;

    std::mutex box_mutex;
    std::condition_variable box_answered;
    std::shared_ptr<box_request> posted_box; // under box_mutex
    std::shared_ptr<box_request> open_box;   // the loop's: shown, waiting for its line
    std::mutex one_box_at_a_time;
    std::thread::id loop_thread;
};
plain_state plain;

// Written by the signal handler; read by boxes waiting for the loop.
std::atomic<bool> end_signalled{false};
// Mirrors the transcript for the process end, which may come on another thread.
std::atomic<bool> line_left_open{false};

void on_end_signal(int signal) {
    platform::note_end_signal(signal);
    end_signalled.store(true);
    shared.close_requests.fetch_or(1);
}

void catch_end_signals() {
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
    // A reader that went away is a failed write, and then the end, not a death by signal.
    std::signal(SIGPIPE, SIG_IGN);
}

// The last line of the output ends with a line end, however the program ends.
void close_open_line() {
    if (line_left_open.exchange(false)) {
        [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, "\n", 1);
    }
}

bool locale_is_utf8() {
    // Asked before any thread starts, and set back: the runtime's own text handling is the C
    // locale's.
    const char* locale = std::setlocale(LC_CTYPE, "");
    const bool utf8 = locale && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

bool same_file(int fd_a, int fd_b) {
    struct stat a {
    }, b{};
    return fstat(fd_a, &a) == 0 && fstat(fd_b, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

void write_out(std::string_view bytes) {
    // Before the bytes go out: a signal that ends the program once they are out must find it.
    line_left_open.store(plain.transcript.line_open());
    while (!bytes.empty() && !plain.output_gone) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // An output left non-blocking by whoever opened it: wait until it takes more.
            pollfd room{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&room, 1, 100);
        } else {
            // Nobody reads what the game says any more: it ends.
            plain.output_gone = true;
            plain.ending = true;
            line_left_open.store(false);
            shared.close_requests.fetch_or(1);
        }
    }
}

void read_input(int32_t timeout_ms) {
    if (plain.input.ended()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
        return;
    }
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) <= 0) return;
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0)
        plain.input.add({buffer, static_cast<std::size_t>(n)});
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        plain.input.end();
}

std::string take_line() {
    std::string line = plain.input.take();
    plain.transcript.line_read(plain.input_is_a_terminal, line.empty());
    line_left_open.store(plain.transcript.line_open());
    return line;
}

void press(int32_t code) {
    key_down(code);
    key_up(code);
}

// Prints the rows new to the player, leaving out the countdown and the prompt's row (-1: none);
// true when there were any.
bool print_new_rows(const page_picture& page, int32_t prompt_row) {
    std::vector<std::string> lines = plain.reader.new_rows(page, prompt_row);
    for (std::string& line : lines)
        line = readable_text(line, plain.utf8);
    write_out(plain.transcript.block(lines));
    return !lines.empty();
}

// The time left as the page's countdown shows it (none without a countdown).
std::vector<std::string> time_left(const page_picture& page) {
    if (const std::optional<std::string> words = time_left_in_words(page))
        return {time_left_line(*words)};
    return {};
}

// One look at the program and one thing done about it; false when there was nothing to do (or
// the program moved while the front-end looked).
bool take_a_turn() {
    typing_point typing;
    const program_look look = look_at_program(typing);
    input_look input;
    input.line = plain.input.has_line();
    input.line_empty = input.line && plain.input.front().empty();
    input.ended = plain.input.ended();

    const turn t = plain.turns.next(look, input);
    bool new_rows = false;
    switch (t) {
    case turn::nothing:
        return false;
    case turn::show_screen: {
        const std::optional<page_picture> page = page_in_wait(look.wait, typing);
        if (!page) return false;
        new_rows = print_new_rows(*page, -1);
        break;
    }
    case turn::show_prompt: {
        const std::optional<page_picture> page = page_in_wait(look.wait, typing);
        if (!page) return false;
        print_new_rows(*page, typing.row - 1);
        plain.reader.read_prompt(*page, typing);
        write_out(plain.transcript.block(time_left(*page),
                                         readable_text(plain.reader.prompt(), plain.utf8)));
        break;
    }
    case turn::tell_time: {
        const std::optional<page_picture> page = page_in_wait(look.wait, typing);
        if (!page) return false;
        take_line();
        write_out(plain.transcript.block(time_left(*page),
                                         readable_text(plain.reader.prompt(), plain.utf8)));
        break;
    }
    case turn::type_line:
        plain.reader.typed_at_prompt(typing);
        for (const int32_t code : key_codes_for_line(take_line(), plain.utf8))
            press(code);
        press(key_code::enter);
        break;
    case turn::answer_line:
        take_line();
        press(key_code::enter);
        break;
    case turn::answer_again:
        press(key_code::enter);
        break;
    case turn::end:
        plain.ending = true;
        shared.close_requests.fetch_or(1);
        break;
    }
    plain.turns.done(t, look, new_rows);
    return true;
}

void finish_box(box_answer answer) {
    std::lock_guard lock(plain.box_mutex);
    plain.open_box->answer = answer;
    plain.open_box->answered = true;
    plain.open_box.reset();
    plain.box_answered.notify_all();
}

// Shows a box posted by another thread and answers it from the player's next line.
void serve_box() {
    if (!plain.open_box) {
        {
            std::lock_guard lock(plain.box_mutex);
            plain.open_box = std::move(plain.posted_box);
        }
        if (!plain.open_box) return;
        // Over the page as it is now: what the program showed before the box comes first.
        if (const std::optional<page_picture> page = snapshot_display_page())
            print_new_rows(*page, -1);
        write_out(plain.transcript.block(
            box_lines(plain.open_box->caption, plain.open_box->text, plain.utf8),
            box_choices(plain.open_box->buttons)));
    }
    const box_buttons buttons = plain.open_box->buttons;
    if (end_signalled.load() || plain.ending) {
        finish_box(unanswered_answer(buttons));
    } else if (plain.input.has_line()) {
        if (const std::optional<box_answer> answer = box_answer_for_line(take_line(), buttons))
            finish_box(*answer);
        else
            write_out(plain.transcript.block({}, box_choices(buttons))); // asked again
    } else if (plain.input.ended()) {
        finish_box(unanswered_answer(buttons));
    }
}

class plain_boxes final : public message_box_backend {
  public:
    box_answer show(std::string_view caption, std::string_view text, box_buttons buttons) override {
        // The loop cannot wait for itself; nothing it calls asks for a box.
        if (std::this_thread::get_id() == plain.loop_thread) return unanswered_answer(buttons);
        std::lock_guard one(plain.one_box_at_a_time);
        auto request = std::make_shared<box_request>();
        request->caption = caption;
        request->text = text;
        request->buttons = buttons;
        std::unique_lock lock(plain.box_mutex);
        plain.posted_box = request;
        // Nobody answers once the program is ending, even a loop held by an output that does
        // not read: the box then closes unanswered.
        while (!request->answered) {
            if (end_signalled.load() || shared.stop_threads.load()) {
                if (plain.posted_box == request) plain.posted_box.reset();
                return unanswered_answer(buttons);
            }
            plain.box_answered.wait_for(lock, std::chrono::milliseconds(20));
        }
        return request->answer;
    }
};
plain_boxes line_boxes;

[[noreturn]] void run_plain_loop() {
    plain.loop_thread = std::this_thread::get_id();
    for (;;) {
        read_input(poll_ms);
        serve_box();
        if (plain.open_box || plain.ending) continue;
        // Everything the program and the input allow now, before the next look at the input.
        while (take_a_turn()) {
        }
    }
}

class plain_front_end final : public front_end {
  public:
    bool open() override {
        plain.utf8 = locale_is_utf8();
        plain.input_is_a_terminal = isatty(STDIN_FILENO) == 1;
        catch_end_signals();
        platform::set_process_end_hook(close_open_line);
        // Every box is printed with the rest; a copy on stderr would only repeat it where
        // stderr is where the output goes.
        write_boxes_to_stderr(!same_file(STDERR_FILENO, STDOUT_FILENO));
        return true;
    }
    message_box_backend* boxes() override { return &line_boxes; }
    frame_target frames() const override { return frame_target::cells_only; }
    void run() override { run_plain_loop(); }
};

} // namespace

std::unique_ptr<front_end> make_plain_front_end() {
    return std::make_unique<plain_front_end>();
}

} // namespace gh
