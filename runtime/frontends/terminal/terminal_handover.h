// Giving the terminal back and taking it again from anywhere, signal handlers included: the
// bytes and the terminal modes are prepared when the terminal is opened, so that a crash, a
// stop (Ctrl+Z, SIGTSTP) and the continue after it need nothing but write and tcsetattr.
// Internal to the platform's terminal; the terminal session arms and disarms it.
#pragma once
#include <termios.h>

#include <string>

namespace gh::platform::terminal_handover {

// Arms the handover for the terminal on fd: `shell` are the modes to give back, `program`
// the game's; `leave` the bytes that give the screen back, `enter` those that take it again.
// `shared`: fd shares its file description with the shell, so it is made non-blocking here
// and only while the game has the terminal. Installs the handlers of the crash signals
// (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT: give back, then die of the signal),
// SIGTSTP (give back, stop, take again) and SIGCONT.
void arm(int fd, const termios& shell, const termios& program, const std::string& leave,
         const std::string& enter, bool shared);

// Gives the terminal back: the leave bytes, the shell's modes. Async-signal-safe; once armed,
// every call after the first does nothing until take_again.
void give_back();

// Takes the terminal again after give_back (program modes, enter bytes) and marks the picture
// for a repaint. Async-signal-safe.
void take_again();

// True once after the process was continued from a stop (the screen needs drawing anew).
bool continued();

// No more handing over: the terminal was closed in order.
void disarm();

} // namespace gh::platform::terminal_handover
