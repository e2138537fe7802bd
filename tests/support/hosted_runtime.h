// A fresh runtime without a window for playing the game in tests: a fake clock, a message-box
// recorder, a fake keyboard, the program on a real program thread, and a display pump that
// builds frames the way the display thread does. Keys go in through key_down / key_up as the
// window would send them; the screen is read from page 0's cells.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/startup/runtime_main.h"
#include "tests/support/box_recorder.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_keyboard_state.h"

namespace gh::testing {

// Thrown by the park hook so that the program thread comes back to the test.
struct program_parked {};

// The fake clock as the program thread sees it. It counts the sleeps and yields the program
// thread makes (every wait of the program polls the clock, so a growing count says the program
// is waiting), and it can hold the program thread at its next sleep with the clock stopped, so
// that a test can look at a screen that is not being redrawn and step the prompt pass by pass.
class program_clock final : public platform::clock_source {
  public:
    program_clock(double scale, uint32_t time_of_day_ms) : inner_(scale, time_of_day_ms) {}
    int64_t elapsed_ms() override;
    void sleep_ms(int64_t ms) override;
    bool local_ms_since_midnight(uint32_t& ms) override;

    // Moves the clock forward at once (held or not).
    void advance(int64_t ms) { advanced_ += ms; }
    void watch_thread(std::thread::id id) { watched_ = id; }
    uint64_t count() const { return count_.load(); }

    // From the next sleep of the program thread on, the program stands still and so does the
    // clock. True once the program is held (false if it did not sleep within the deadline).
    bool hold(std::chrono::milliseconds deadline);
    // Lets one held sleep go on and waits until the program is held again at its next one.
    bool let_one_sleep_pass(std::chrono::milliseconds deadline);
    void release();

    // Runs look on the program thread at its next sleep, or here at once while the program is
    // held (it then stands still inside a sleep). Either way the program's writes before that
    // sleep happen before look reads them. False, with look not run, when the program did not
    // sleep within the deadline.
    bool run_at_next_sleep(const std::function<void()>& look, std::chrono::milliseconds deadline);

  private:
    void freeze();   // with mutex_ held
    void unfreeze(); // with mutex_ held

    fake_clock inner_;
    std::atomic<std::thread::id> watched_{};
    std::atomic<uint64_t> count_{0};
    std::atomic<int64_t> advanced_{0};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool program_blocked_ = false;
    int permits_ = 0;
    uint64_t holds_ = 0;                          // times the program has been held
    const std::function<void()>* look_ = nullptr; // waiting for the program's next sleep
    uint64_t looks_done_ = 0;
    bool frozen_ = false;
    int64_t frozen_at_ = 0;    // raw inner time when the clock stopped
    int64_t frozen_total_ = 0; // raw time spent stopped, taken off every reading
};

struct hosted_options {
    double clock_scale = 2.0;                   // game time runs this much faster than real time
    uint32_t time_of_day_ms = 12 * 3600 * 1000; // local time when the runtime is prepared
};

class hosted_runtime {
  public:
    explicit hosted_runtime(hosted_options options = {});
    ~hosted_runtime();
    hosted_runtime(const hosted_runtime&) = delete;
    hosted_runtime& operator=(const hosted_runtime&) = delete;

    // Runs body on the program thread (once).
    void start(program_body body);

    program_clock& clock() { return clock_; }
    box_recorder& boxes() { return boxes_; }

    // One key pressed and released, as the window reports it.
    void press(int32_t code);
    // Each character pressed and released in turn; '\r' is Enter, '\b' backspace.
    void type(std::string_view keys);

    // Page 0 as text: row r (1-based) is 80 characters; the screen is 25 rows joined by '\n'.
    std::string row(int r) const;
    std::vector<std::string> rows() const;
    std::string screen() const;
    uint8_t attribute_at(int r, int c) const;

    // Polls the condition until it holds or the deadline passes; true when it held.
    bool wait_until(const std::function<bool()>& condition,
                    std::chrono::milliseconds deadline = std::chrono::seconds(20)) const;
    // Waits until the text is somewhere on the screen.
    bool wait_for_text(std::string_view text) const;
    // Waits until row r, without its trailing blanks, equals text.
    bool wait_for_row(int r, std::string_view text) const;

    // Waits until the prompt runs its refresh passes (the countdown is on row 2): keys typed
    // from then on reach the command.
    bool wait_for_prompt() const;
    // Types a command and Enter at the prompt once it is ready.
    bool command(std::string_view text);

    // Waits until the program has emptied the key-press buffer and has then gone on polling:
    // it now sits in a wait for a fresh key.
    bool wait_until_waiting_for_key() const;
    // Waits until the program has polled the clock n more times from now.
    bool wait_for_polls(uint64_t n) const;

    // Holds the program at its next sleep, with the clock stopped; page 0 then stands still.
    bool hold_program();
    void release_program() { clock_.release(); }
    // With the program held inside the prompt: lets it run exactly one refresh pass (until
    // the countdown has been printed anew) and holds it again.
    bool step_prompt_pass();

    // True once the program thread has parked (end_program, a "No" in the error box, shutdown).
    bool finished() const { return finished_.load(); }
    bool wait_finished() const;

    // Key presses waiting in the key-press buffer.
    int key_presses_waiting() const;

    // Runs look where it may read what the program thread writes (pages, key buffers, image
    // fields) without a data race: on the program thread between two of its statements, or
    // here while the program is held, has not started or has finished.
    void inspect(const std::function<void()>& look) const;

  private:
    void pump();
    void stop_program();

    hosted_options options_;
    mutable program_clock clock_;
    box_recorder boxes_;
    fake_keyboard_state keyboard_;
    std::unique_ptr<scoped_fake_keyboard> keyboard_scope_;
    std::thread program_;
    std::thread pump_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> stop_pump_{false};
};

} // namespace gh::testing
