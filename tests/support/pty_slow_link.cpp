/*
 * Runs a command on a pseudo-terminal and delivers its output through a simulated link of limited
 * speed. A reader thread reads the master side and queues each read in in_flight_ as a packet
 * stamped with its read time. A link thread takes the packets in order, waits until each would
 * have crossed the link and moves it to arrived_. Both threads and the test's calls share the
 * queue, the vector and the flags under mutex_, with changed_ notified on each change, and
 * wait_for sleeps on it. The destructor kills the program, then sets stopping_ so that both
 * threads end before the master is closed.
 */
#include "tests/support/pty_slow_link.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tests/support/write_all.h"

namespace gh::testing {

slow_link_terminal::slow_link_terminal(std::vector<std::string> command, int columns, int rows,
                                       link_speed link, std::vector<std::string> environment) {
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    // In the child only, so the test process keeps its own environment; 127 is the exit code when
    // the command cannot be run.
    if (pid_ == 0) {
        unsetenv("DISPLAY");
        for (std::string& entry : environment)
            putenv(entry.data());
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid_ < 0) {
        error_ = std::string("forkpty: ") + std::strerror(errno);
        return;
    }
    // Close-on-exec keeps the master out of programs the test starts later.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // The threads start last, once master_ and pid_ are set, since both threads use them.
    reader_ = std::thread([this] { read_program(); });
    link_ = std::thread([this, link] { pass_packets(link); });
}

slow_link_terminal::~slow_link_terminal() {
    // The program is killed and reaped before the threads are stopped; the reader then leaves its
    // loop either on stopping_ or on the failed read.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (reader_.joinable()) reader_.join();
    if (link_.joinable()) link_.join();
    if (master_ >= 0) close(master_);
}

void slow_link_terminal::read_program() {
    char buffer[4096];
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        pollfd ready{master_, POLLIN, 0};
        // The 10 ms poll lets the loop check stopping_ between reads even when the program writes
        // nothing.
        if (poll(&ready, 1, 10) <= 0) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break; // the program has ended (EIO once the terminal's last user closed it)
        std::lock_guard lock(mutex_);
        // arrived stays default until the link passes the packet.
        in_flight_.push_back({std::string(buffer, static_cast<std::size_t>(n)), clock::now(), {}});
        changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    program_gone_ = true;
    changed_.notify_all();
}

void slow_link_terminal::pass_packets(link_speed link) {
    clock::time_point link_free = clock::now();
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !in_flight_.empty(); });
        if (stopping_) return;
        // The copy is taken while the packet stays at the front of in_flight_ during its transit,
        // so wait_for does not see the link as drained.
        packet next = in_flight_.front();
        // The link carries one packet after another: this one's last byte passes once the
        // link is free and its bytes and overhead have gone through.
        clock::time_point through = std::max(link_free, next.read);
        // With 88 bytes of overhead at 1000 bytes per second, a 12-byte packet takes 100 ms: read
        // at t on a free link, it arrives at t+100 ms; a second one read at t+20 ms waits for the
        // link and arrives at t+200 ms.
        if (link.bytes_per_second > 0) {
            const double seconds =
                static_cast<double>(next.bytes.size() +
                                    static_cast<std::size_t>(std::max(0, link.packet_overhead))) /
                link.bytes_per_second;
            through +=
                std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
        }
        // With bytes_per_second at 0, through stays at the later of the read time and the previous
        // arrival.
        link_free = through;
        // The mutex is released while waiting, so the reader can keep queueing; true only when
        // stopping_ is set before `through`, otherwise the packet goes through at `through`.
        if (changed_.wait_until(lock, through, [&] { return stopping_; })) return;
        in_flight_.pop_front();
        next.arrived = clock::now();
        arrived_.push_back(std::move(next));
        changed_.notify_all();
    }
}

void slow_link_terminal::type(const std::string& text) {
    // Written straight to the master, with no delay and without the lock.
    if (master_ >= 0) write_all(master_, text);
}

std::size_t slow_link_terminal::arrived_count() const {
    std::lock_guard lock(mutex_);
    return arrived_.size();
}

std::vector<slow_link_terminal::packet> slow_link_terminal::arrived(std::size_t from) const {
    std::lock_guard lock(mutex_);
    if (from >= arrived_.size()) return {};
    // Copies, so the caller can read them while the link thread keeps appending.
    return {arrived_.begin() + static_cast<std::ptrdiff_t>(from), arrived_.end()};
}

std::optional<std::size_t>
slow_link_terminal::wait_for(const std::function<bool(const packet&)>& test, std::size_t from,
                             std::chrono::milliseconds deadline) {
    const clock::time_point until = clock::now() + deadline;
    std::unique_lock lock(mutex_);
    for (std::size_t i = from;;) {
        for (; i < arrived_.size(); ++i)
            if (test(arrived_[i])) return i;
        // Once the program is gone and nothing is in transit no packet can come, so the wait ends
        // at once rather than at the deadline.
        const bool drained = program_gone_ && in_flight_.empty();
        // A wake-up without a predicate may come on any change; the loop then rescans from i,
        // which keeps its place, so each packet is tested once, plus a last scan after a timeout.
        if (drained || changed_.wait_until(lock, until) == std::cv_status::timeout) {
            for (; i < arrived_.size(); ++i)
                if (test(arrived_[i])) return i;
            return std::nullopt;
        }
    }
}

} // namespace gh::testing
