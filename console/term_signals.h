// The terminal driver's signal handling. Signals that end, stop or resize the program only note themselves
// in a pipe, which the key-read loop watches, so that everything they cause runs in normal program context.
// Fatal signals put the terminal back from inside the handler with bytes and modes prepared beforehand
// (write and tcsetattr are safe there), then let the signal take its course.
#pragma once
#include <termios.h>

#include <string>

namespace con::termsig {

// Installs the handlers (one terminal at a time). False, with *error, when the pipe cannot be made.
bool install(std::string* error);
// Puts back the handlers that were there before and closes the pipe.
void uninstall();
// The pipe's read end, readable while a noted signal waits.
int pipe_fd();
// The next noted signal, or 0 when none waits.
int take();

// What a fatal signal puts back: bytes for out_fd and the modes of tty_fd. Armed while the terminal is
// taken; disarmed when it is put back in the normal way.
void arm(int out_fd, int tty_fd, const struct termios& modes, const std::string& bytes);
void disarm();

// Stops the process as a terminal's suspend would; returns once it is continued.
void stop_self();

}  // namespace con::termsig
