// Figures of a running process read from /proc, shared by the whole-process benchmarks: its
// processor time, its processor use over a stretch of wall time, its peak memory, the bytes
// it has written; and the median the tables print.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace gh::bench {

inline double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

inline void sleep_for_ms(double ms) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// Processor time (user + system) of every thread of the process so far, in seconds.
inline double process_cpu_seconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold blanks: the fields after it start past the last ')'.
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Processor seconds per wall second over the given time, as a percentage of one core.
inline double cpu_percent_over(pid_t pid, double seconds) {
    const double cpu_before = process_cpu_seconds(pid);
    const auto start = std::chrono::steady_clock::now();
    sleep_for_ms(seconds * 1000);
    const double wall = ms_since(start) / 1000;
    return 100 * (process_cpu_seconds(pid) - cpu_before) / wall;
}

inline double peak_resident_mib(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024; // kB
    return 0;
}

// One count of the process's /proc/PID/io ("wchar", "syscw" ...), 0 when it has none.
inline double io_count(pid_t pid, const std::string& name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/io");
    const std::string key = name + ":";
    std::string line;
    while (std::getline(file, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size());
    return 0;
}

// Bytes the process has passed to write calls so far (its terminal output, for the game).
inline double bytes_written(pid_t pid) {
    return io_count(pid, "wchar");
}

// Write calls the process has made so far (for the game in a terminal: its pictures).
inline double write_calls(pid_t pid) {
    return io_count(pid, "syscw");
}

inline double median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace gh::bench
