#include "tests/support/hosted_runtime.h"

#include <cctype>

#include "runtime/core/atomic_view.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/shared_words.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/input/clocks.h"
#include "runtime/input/key_events.h"
#include "tests/support/screen_text.h"

namespace gh::testing {

int64_t program_clock::elapsed_ms() {
    const int64_t raw = inner_.elapsed_ms();
    std::lock_guard lock(mutex_);
    return (frozen_ ? frozen_at_ : raw) - frozen_total_ + advanced_.load();
}

bool program_clock::local_ms_since_midnight(uint32_t& ms) {
    uint32_t inner_ms = 0;
    if (!inner_.local_ms_since_midnight(inner_ms)) return false;
    const int64_t day = 86400000;
    const int64_t shift = elapsed_ms() - inner_.elapsed_ms();
    ms = static_cast<uint32_t>(((inner_ms + shift) % day + day) % day);
    return true;
}

void program_clock::freeze() {
    if (frozen_) return;
    frozen_ = true;
    frozen_at_ = inner_.elapsed_ms();
}

void program_clock::unfreeze() {
    if (!frozen_) return;
    frozen_total_ += inner_.elapsed_ms() - frozen_at_;
    frozen_ = false;
}

void program_clock::sleep_ms(int64_t ms) {
    if (std::this_thread::get_id() != watched_.load()) {
        inner_.sleep_ms(ms);
        return;
    }
    ++count_;
    std::unique_lock lock(mutex_);
    if (look_) {
        (*look_)();
        look_ = nullptr;
        ++looks_done_;
        changed_.notify_all();
    }
    if (!holding_) {
        lock.unlock();
        inner_.sleep_ms(ms);
        return;
    }
    program_blocked_ = true;
    ++holds_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !holding_ || permits_ > 0; });
    if (permits_ > 0) --permits_;
    program_blocked_ = false;
    // While held, time moves only while the program sleeps: a pass of the prompt then always
    // finds its next pass due later, whatever the machine's load.
    unfreeze();
    lock.unlock();
    inner_.sleep_ms(ms);
    lock.lock();
    if (holding_) freeze();
}

bool program_clock::hold(std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    holding_ = true;
    permits_ = 0;
    freeze();
    return changed_.wait_for(lock, deadline, [&] { return program_blocked_; });
}

bool program_clock::let_one_sleep_pass(std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    const uint64_t before = holds_;
    permits_ = 1;
    changed_.notify_all();
    return changed_.wait_for(lock, deadline,
                             [&] { return holds_ > before && program_blocked_ && permits_ == 0; });
}

bool program_clock::run_at_next_sleep(const std::function<void()>& look,
                                      std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    if (program_blocked_) {
        look();
        return true;
    }
    const uint64_t target = looks_done_ + 1;
    look_ = &look;
    if (changed_.wait_for(lock, deadline, [&] { return looks_done_ >= target; })) return true;
    look_ = nullptr; // not taken: the program cannot run it any more
    return false;
}

void program_clock::release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    permits_ = 0;
    unfreeze();
    changed_.notify_all();
}

namespace {

[[noreturn]] void throw_parked() {
    throw program_parked{};
}

} // namespace

hosted_runtime::hosted_runtime(hosted_options options)
    : options_(options), clock_(options.clock_scale, options.time_of_day_ms) {
    platform::set_active_clock(&clock_);
    keyboard_scope_ = std::make_unique<scoped_fake_keyboard>(keyboard_);
    set_park_hook(throw_parked);
    reset_key_state();
    reset_limit_rate();
    prepare_runtime(0, nullptr);
    pump_ = std::thread([this] { pump(); });
}

hosted_runtime::~hosted_runtime() {
    stop_program();
    stop_pump_ = true;
    if (pump_.joinable()) pump_.join();
    set_park_hook(nullptr);
    keyboard_scope_.reset();
    platform::set_active_clock(nullptr);
}

void hosted_runtime::start(program_body body) {
    program_ = std::thread([this, body] {
        clock_.watch_thread(std::this_thread::get_id());
        try {
            body();
        } catch (const program_parked&) {
        }
        finished_ = true;
    });
}

void hosted_runtime::stop_program() {
    if (!program_.joinable()) return;
    clock_.release();
    if (!finished_) {
        // What the display thread does at shutdown: the program parks at its next check.
        shared.stop_threads = 1;
        shared.event_pending = 1;
    }
    program_.join();
}

// What display_loop does for frames, on the same clock.
void hosted_runtime::pump() {
    while (!stop_pump_) {
        if (shared.auto_display.load() != 0) build_frame();
        ++shared.build_counter;
        platform::sleep_ms(16);
    }
}

void hosted_runtime::press(int32_t code) {
    key_down(code);
    key_up(code);
}

void hosted_runtime::type(std::string_view keys) {
    for (const char key : keys)
        press(static_cast<unsigned char>(key));
}

void hosted_runtime::inspect(const std::function<void()>& look) const {
    // A program that has not started or has finished writes nothing any more (finished_ is
    // set after its last write, and the thread start comes after everything before it).
    while (program_.joinable() && !finished_.load()) {
        if (clock_.run_at_next_sleep(look, std::chrono::milliseconds(50))) return;
    }
    look();
}

std::string hosted_runtime::row(int r) const {
    std::string text;
    inspect([&] { text = screen_row(r); });
    return text;
}

std::vector<std::string> hosted_runtime::rows() const {
    std::vector<std::string> lines;
    inspect([&] { lines = screen_lines(); });
    return lines;
}

std::string hosted_runtime::screen() const {
    std::string text;
    inspect([&] { text = screen_text(); });
    return text;
}

uint8_t hosted_runtime::attribute_at(int r, int c) const {
    uint8_t attribute = 0;
    inspect([&] { attribute = cell_attribute(r, c); });
    return attribute;
}

bool hosted_runtime::wait_until(const std::function<bool()>& condition,
                                std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool hosted_runtime::wait_for_text(std::string_view text) const {
    return wait_until([&] { return screen().find(text) != std::string::npos; });
}

bool hosted_runtime::wait_for_row(int r, std::string_view text) const {
    return wait_until([&] {
        std::string shown = row(r);
        shown.erase(shown.find_last_not_of(' ') + 1);
        return shown == text;
    });
}

bool hosted_runtime::wait_for_prompt() const {
    // The prompt empties the key-press buffer when it begins, so an empty buffer after a
    // command means that command's prompt is over; the countdown then comes from a new one.
    return wait_until([&] {
        if (key_presses_waiting() != 0) return false;
        const std::string countdown = row(2);
        return countdown.size() == 80 && countdown[35] == ':' &&
               std::isdigit(static_cast<unsigned char>(countdown[34]));
    });
}

bool hosted_runtime::command(std::string_view text) {
    if (!wait_for_prompt()) return false;
    type(text);
    type("\r");
    return true;
}

bool hosted_runtime::wait_for_polls(uint64_t n) const {
    const uint64_t start = clock_.count();
    return wait_until([&] { return clock_.count() >= start + n; });
}

bool hosted_runtime::hold_program() {
    return clock_.hold(std::chrono::seconds(20));
}

bool hosted_runtime::step_prompt_pass() {
    const std::string before = row(2);
    // A pass's display_now sleeps a millisecond at a time until the display thread has built
    // its frame, and on a loaded machine that thread may not run for hundreds of those sleeps,
    // which pass at once here: real time, not a count of sleeps, says the pass is stuck.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (!clock_.let_one_sleep_pass(std::chrono::seconds(20))) return false;
        if (row(2) != before) return true;
    }
    return false;
}

bool hosted_runtime::wait_until_waiting_for_key() const {
    if (!wait_until([&] { return key_presses_waiting() == 0; })) return false;
    // The read that found the buffer empty may still be ending the drain; two more polls
    // and the program is past it, in the wait.
    return wait_for_polls(2);
}

bool hosted_runtime::wait_finished() const {
    return wait_until([&] { return finished(); });
}

int hosted_runtime::key_presses_waiting() const {
    // Head and tail are bytes shared with the key path's own atomic accesses.
    uint8_t* memory = low_memory();
    const int head = atomic_view<uint8_t>(memory[lm_key_head]).load();
    const int tail = atomic_view<uint8_t>(memory[lm_key_tail]).load();
    return ((tail - head) / 2 + 16) % 16;
}

} // namespace gh::testing
