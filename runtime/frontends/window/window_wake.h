// Asking the window thread to draw now, from another thread. freeglut's event loop sleeps on
// its X connection until its next timer, and only the window thread may call freeglut; an
// Expose event sent to the window on a connection of our own wakes the loop, and freeglut
// answers it with the display callback. A frame that is ready is then shown at once instead of
// at the next redisplay tick (up to 16 ms later), which is most of the wait between a key and
// its echo on the screen.
#pragma once

namespace gh::platform {

// Window thread, once the window exists: opens the connection used for the requests. False
// (and requests do nothing) when there is no display or no window.
bool start_window_wake(unsigned long x_window);

// Any thread: asks for one display callback soon. Never waits for the window thread, and does
// nothing before start_window_wake. A window already destroyed (closed) is not an error.
void request_window_redraw();

// True while the requests reach the window (start_window_wake succeeded).
bool window_wake_running();

// Window thread, in the display callback: true once after request_window_redraw, so that a
// callback asked for by a new frame can be told from one the window system asked for (an
// uncovered window, whose picture must be drawn whole).
bool take_window_redraw_request();

// Any thread: the window system uncovered part of the window (a real Expose, seen on the key
// source's connection). freeglut makes one display call of an expose and a new frame's
// request, which could then copy only the frame's changed rows and leave the uncovered part
// unpainted: the next display call draws the whole picture instead, and one is asked for.
void note_window_exposed();
// Window thread, in the display callback: true once after note_window_exposed.
bool take_window_exposed();

// Any thread: the X server gave the window another size (a ConfigureNotify seen on the key
// source's connection). freeglut may have reported the size it asked for before the server made
// the change, and the picture drawn in between is lost; asks for a display call.
void note_window_resized();
// Window thread, in the display callback: true once after note_window_resized.
bool take_window_resized();

} // namespace gh::platform
