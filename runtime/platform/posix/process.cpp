/*
 * Handles the process's ways out and the program thread's set-up on POSIX: end_process runs the
 * start-up hook, turns a noted end signal into the exit code, flushes the standard streams and
 * leaves by _Exit without destructors. The SIGFPE handler only forwards to the function
 * install_fpe_handler stored.
 */
#include "runtime/platform/process.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fpu_control.h>
#include <string>
#include <unistd.h>

namespace gh::platform {

namespace {

void (*fpe_handler)() = nullptr;
void (*process_end_hook)() = nullptr;
std::atomic<int> end_signal{0};

void on_sigfpe(int) {
    if (fpe_handler) fpe_handler();
}

std::string directory_of_executable() {
    std::string path(65536, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return {};
    path.resize(static_cast<size_t>(n));
    // Cut at the last separator, removing it and what follows.
    const auto cut = path.find_last_of('/');
    if (cut == std::string::npos) return {};
    // Example: /usr/bin/game gives /usr/bin, and /game gives / rather than an empty string.
    return cut == 0 ? std::string("/") : path.substr(0, cut);
}

} // namespace

void set_process_end_hook(void (*hook)()) {
    process_end_hook = hook;
}

void note_end_signal(int signal) {
    end_signal.store(signal);
}

void end_process(int code) {
    if (process_end_hook) process_end_hook();
    // Only a clean exit takes the signal's code: after SIGTERM (15), 0 becomes 143, while a
    // nonzero code stands.
    if (code == 0 && end_signal.load() != 0) code = 128 + end_signal.load();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

void set_fpu_extended_precision() {
#if defined(__i386__) || defined(__x86_64__)
    fpu_control_t cw;
    _FPU_GETCW(cw);
    cw = (cw & ~_FPU_EXTENDED) | _FPU_EXTENDED;
    _FPU_SETCW(cw);
#endif
}

void install_fpe_handler(void (*handler)()) {
    fpe_handler = handler;
    struct sigaction action {};
    action.sa_handler = on_sigfpe;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}

const char* program_directory() {
    static const std::string dir = directory_of_executable();
    return dir.c_str();
}

const char* current_directory() {
    static thread_local std::string dir;
    char buffer[4096];
    // Thread-local, so the returned pointer stays valid until the same thread calls again; a
    // failed getcwd gives an empty string.
    dir = getcwd(buffer, sizeof buffer) ? buffer : "";
    return dir.c_str();
}

bool change_directory(const char* path) {
    return path && *path && chdir(path) == 0;
}

} // namespace gh::platform
