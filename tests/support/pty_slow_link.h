// A program on a pseudo-terminal of the harness's own whose output comes through a link of
// limited speed, as a terminal over SSH on a slow line sees it: what the program writes is
// read at once, each read one packet (sshd sends each read as one), and the packets pass one
// after another at the link's rate, each costing its own bytes plus a fixed overhead (SSH's
// framing and MAC, TCP/IP's headers). The backlog waits in the harness, as in sshd, so the
// program's writes never block. What comes through is kept with the time it came.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gh::testing {

struct link_speed {
    double bytes_per_second = 0; // 0: no limit
    int32_t packet_overhead = 0; // bytes each packet costs besides its own
};

// An SSH channel's packet over TCP/IP: about 36 bytes of SSH framing, padding and MAC, and 52
// of IP and TCP headers (with timestamps).
constexpr int32_t ssh_packet_overhead = 88;

class slow_link_terminal {
  public:
    using clock = std::chrono::steady_clock;
    struct packet {
        std::string bytes;
        clock::time_point read;    // when the program's write was read from the terminal
        clock::time_point arrived; // when its last byte came through the link
    };

    // Starts the command (program and arguments) on a terminal of the given size, with the
    // environment entries given ("NAME=value") set and DISPLAY unset.
    slow_link_terminal(std::vector<std::string> command, int columns, int rows, link_speed link,
                       std::vector<std::string> environment = {});
    ~slow_link_terminal(); // a program still running is killed
    slow_link_terminal(const slow_link_terminal&) = delete;
    slow_link_terminal& operator=(const slow_link_terminal&) = delete;

    // Empty when the program runs, else what went wrong.
    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }

    // Keys typed into the terminal; the way back is not limited (keys are a few bytes).
    void type(const std::string& text);

    // How many packets have come through, and copies of those from index `from` on.
    std::size_t arrived_count() const;
    std::vector<packet> arrived(std::size_t from = 0) const;
    // Waits until a packet from index `from` on satisfies the test: its index, none at the
    // deadline.
    std::optional<std::size_t> wait_for(const std::function<bool(const packet&)>& test,
                                        std::size_t from, std::chrono::milliseconds deadline);

  private:
    void read_program();
    void pass_packets(link_speed link);

    pid_t pid_ = -1;
    int master_ = -1;
    std::string error_;
    mutable std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    std::deque<packet> in_flight_; // read, not yet through the link
    std::vector<packet> arrived_;
    bool stopping_ = false;
    bool program_gone_ = false; // nothing more will be read
    std::thread reader_;
    std::thread link_;
};

} // namespace gh::testing
