// The hook that lets the program keep what is unsaved when its terminal goes away.
#pragma once

namespace con {

// Called once when the terminal goes away (end of input, SIGHUP), the process is told to end (SIGTERM,
// SIGINT from outside) or the user leaves from the notice of a terminal too small (F10, Ctrl+C), before the
// terminal is put back and the process ends; lets the program keep what is unsaved. Runs in normal program
// context, never inside a signal handler.
void set_hangup_hook(void (*hook)());
// Calls the hook set above, if any: the terminal driver's part when it ends the process that way.
void run_hangup_hook();

}  // namespace con
