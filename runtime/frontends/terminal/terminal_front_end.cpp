#include "runtime/frontends/terminal/terminal_front_end.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/core/message_box.h"
#include "runtime/core/shared_words.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/frames/page_picture.h"
#include "runtime/frontends/terminal/terminal_box.h"
#include "runtime/frontends/terminal/terminal_keys.h"
#include "runtime/frontends/terminal/terminal_pace.h"
#include "runtime/input/key_events.h"
#include "runtime/input/key_waits.h"
#include "runtime/input/keyboard_state.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/process.h"

namespace gh {

namespace {

using platform::terminal_key;

// A box asked for by another thread, shown by the terminal loop.
struct box_request {
    std::string_view caption;
    std::string_view text;
    box_buttons buttons = box_buttons::ok;
    box_answer answer = box_answer::ok;
    bool answered = false;
};

// The page is drawn on a terminal at least this large, centred on a larger one: 80 x 24 shows
// 24 of the page's 25 rows (rows_to_show).
constexpr int32_t page_columns = 80;
constexpr int32_t least_rows = 24;
// The loop looks for keys and for a new picture this often while nothing arrives.
constexpr int32_t poll_ms = 8;

// Everything the front-end owns. The terminal loop (main thread) alone reads keys and draws;
// the other threads only post boxes and, at the process end, close the session.
struct terminal_state {
    std::unique_ptr<platform::terminal_session> session;
    std::unique_ptr<terminal_writer> writer;
    std::thread::id loop_thread;
    int64_t drawn_order = -1; // last_built_order when the picture was last taken
    int64_t held_order = -1;  // last_built_order when a picture was last held for the pace
    picture_pace pace;
    bool redraw = true; // draw even though no build ran (start, resize, after a box)
    bool fits = false;  // the terminal is at least 80 x 24
    bool hung_up = false;

    std::mutex box_mutex; // guards box and box_done
    std::condition_variable box_done;
    box_request* box = nullptr;
    std::mutex one_box_at_a_time;
};
terminal_state front;

// Written by the signal handler, read by the terminal loop: close an open box, stop waiting.
std::atomic<bool> end_signalled{false};

void on_end_signal() {
    end_signalled.store(true);
    shared.close_requests.fetch_or(1);
}

void close_terminal() {
    if (front.session) front.session->close();
}

// Also the whole repaint (Ctrl+L, after a stop): everything is written again.
void check_size() {
    int32_t columns = 0, rows = 0;
    front.session->size(columns, rows);
    const bool fits = columns >= page_columns && rows >= least_rows;
    if (!fits) front.session->write(too_small_message(columns, rows));
    front.fits = fits;
    front.writer->set_terminal_size(columns, rows);
    front.redraw = true;
}

void draw_page() {
    const int64_t order = last_built_order.load();
    if (!front.fits || (!front.redraw && order == front.drawn_order)) return;
    const int64_t now = platform::elapsed_ms();
    // A picture held for the pace is looked at again when another is built or when it is due.
    if (!front.redraw && order == front.held_order && now < front.pace.next_due_ms()) return;
    const std::optional<page_picture> page = snapshot_display_page();
    if (!page) return;
    if (!front.redraw && !front.pace.due(*page, now)) {
        front.held_order = order;
        return;
    }
    front.drawn_order = order;
    front.redraw = false;
    std::string out;
    front.writer->draw(*page, out);
    if (out.empty()) return;
    front.session->write(out);
    front.pace.written(*page, now);
}

// The program's end is decided (its last key taken, Ctrl+C, a close): the terminal goes back to
// the shell now, not once the shutdown is over, and nothing more is read from it, so that what
// the player types next reaches the shell.
bool end_decided() {
    return shared.exit_requested.load() != 0 || shared.close_requests.load() != 0 ||
           shared.stop_threads.load() != 0;
}

// After a key that answers a wait for any key: the program takes it before anything more is
// read, so that a key that ends the program is the last one the game reads.
void let_the_program_take(const key_wait& before) {
    if (before.kind != key_wait_kind::key_press && before.kind != key_wait_kind::key_down) return;
    for (int i = 0; i < 1000 && current_key_wait() == before && !end_decided(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool is_control(const terminal_key& key, char32_t c) {
    return key.what == terminal_key::kind::character && key.character == c && key.modifiers == 0;
}

void feed_key(const terminal_key& key) {
    for (const key_stroke& stroke : key_strokes_for(key)) {
        if (stroke.down)
            key_down(stroke.code);
        else
            key_up(stroke.code);
    }
}

// Shows the box over the page and waits for its answer, on the terminal loop's thread.
box_answer run_box(std::string_view caption, std::string_view text, box_buttons buttons) {
    // Over the page as it is now, which the program may have changed just before.
    front.redraw = true;
    draw_page();
    const std::string picture = box_picture(caption, text, buttons, *front.writer);
    front.session->write(picture);
    box_answer answer = unanswered_answer(buttons);
    for (;;) {
        // The terminal gone or the process asked to end: nobody can answer, so it closes.
        if (end_signalled.load() || front.hung_up || end_decided()) break;
        const terminal_key key = front.session->read_key(poll_ms * 2);
        if (key.what == terminal_key::kind::hung_up) {
            front.hung_up = true;
            shared.close_requests.fetch_or(1);
            break;
        }
        if (key.what == terminal_key::kind::resized) {
            check_size();
            draw_page();
            front.session->write(picture);
            continue;
        }
        if (key.what == terminal_key::kind::character && key.character == 3) {
            feed_key(key); // Ctrl+Break ends the program, which the box must not hold up
            break;
        }
        if (const std::optional<box_answer> given = box_answer_for(key, buttons)) {
            answer = *given;
            break;
        }
    }
    front.writer->forget();
    front.redraw = true;
    return answer;
}

class terminal_boxes final : public message_box_backend {
  public:
    box_answer show(std::string_view caption, std::string_view text, box_buttons buttons) override {
        if (std::this_thread::get_id() == front.loop_thread) return run_box(caption, text, buttons);
        std::lock_guard one(front.one_box_at_a_time);
        box_request request{caption, text, buttons};
        std::unique_lock lock(front.box_mutex);
        front.box = &request;
        front.box_done.wait(lock, [&] { return request.answered; });
        return request.answer;
    }
};
terminal_boxes drawn_boxes;

void serve_box_request() {
    box_request* request = nullptr;
    {
        std::lock_guard lock(front.box_mutex);
        request = front.box;
    }
    if (!request) return;
    const box_answer answer = run_box(request->caption, request->text, request->buttons);
    std::lock_guard lock(front.box_mutex);
    request->answer = answer;
    request->answered = true;
    front.box = nullptr;
    front.box_done.notify_all();
}

} // namespace

bool open_terminal() {
    front.session = platform::terminal_session::open(STDIN_FILENO, STDOUT_FILENO, nullptr, true);
    if (!front.session) return false;
    const platform::terminal_session& session = *front.session;
    terminal_offers offers;
    offers.cursor_visibility = session.offers("civis") && session.offers("cnorm");
    offers.bold = session.offers("bold");
    offers.reverse = session.offers("rev");
    offers.blink = session.offers("blink");
    offers.erase_in_colour = session.offers("bce");
    front.writer = std::make_unique<terminal_writer>(colour_depth_for(session.colours()), offers);
    platform::set_process_end_hook(close_terminal);
    platform::on_end_signals(on_end_signal);
    // A box written to stderr would land in the middle of the picture when stderr is this
    // terminal: the drawn box is all it gets then.
    write_boxes_to_stderr(!platform::same_terminal(STDERR_FILENO, STDOUT_FILENO));
    return true;
}

namespace {

// A key from the terminal in the loop: the game's, or the terminal's own. True when the game
// got it.
bool take_key(const terminal_key& key) {
    if (key.what == terminal_key::kind::resized || is_control(key, 12)) {
        check_size(); // Ctrl+L repaints, as in every full-screen terminal program
    } else if (is_control(key, 26)) {
        if (front.session->suspend()) check_size(); // Ctrl+Z: back after fg
    } else if (front.fits || is_control(key, 3)) {
        feed_key(key); // on a terminal too small only Ctrl+C, which leaves, reaches the game
        return !key_strokes_for(key).empty();
    }
    return false;
}

} // namespace

[[noreturn]] void run_terminal_loop() {
    front.loop_thread = std::this_thread::get_id();
    check_size();
    for (;;) {
        serve_box_request(); // closes at once when the terminal is gone
        if (end_decided()) close_terminal();
        if (front.hung_up || end_decided()) {
            // Nothing more is read or shown; the display thread is ending the process.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            continue;
        }
        terminal_key key = front.session->read_key(poll_ms);
        // Everything that has arrived goes in before the next picture.
        while (key.what != terminal_key::kind::none) {
            if (key.what == terminal_key::kind::hung_up) {
                front.hung_up = true;
                shared.close_requests.fetch_or(1);
                break;
            }
            const key_wait waiting = current_key_wait();
            if (take_key(key)) let_the_program_take(waiting);
            if (end_decided()) break;
            key = front.session->read_key(0);
        }
        if (front.session->repaint_needed()) check_size();
        draw_page();
    }
}

namespace {

// A terminal shows no lock-key lamps and no held keys: the runtime's default keyboard.
class terminal_front_end final : public front_end {
  public:
    bool open() override {
        if (!platform::is_terminal(STDIN_FILENO) || !platform::is_terminal(STDOUT_FILENO)) {
            std::fprintf(stderr, "Gravenhold --terminal needs standard input and output to be a "
                                 "terminal.\n");
            return false;
        }
        if (!open_terminal()) {
            std::fprintf(stderr,
                         "Gravenhold cannot play in this terminal (TERM=\"%s\"): it needs a "
                         "terminal that can place its cursor.\n",
                         std::getenv("TERM") ? std::getenv("TERM") : "");
            return false;
        }
        return true;
    }
    message_box_backend* boxes() override { return &drawn_boxes; }
    frame_target frames() const override { return frame_target::cells_only; }
    void run() override { run_terminal_loop(); }
};

} // namespace

bool standard_streams_are_a_terminal() {
    return platform::is_terminal(STDIN_FILENO) && platform::is_terminal(STDOUT_FILENO);
}

std::unique_ptr<front_end> make_terminal_front_end() {
    return std::make_unique<terminal_front_end>();
}

} // namespace gh
