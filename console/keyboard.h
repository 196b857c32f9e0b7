// The keyboard calls of the classic text-mode console: key codes from the driver, split into characters for
// getch, with one character of push-back, and the end of the process through the driver.
#pragma once

namespace con {

int getch();           // blocking; an extended key gives 0, then its scan code
int ungetch(int ch);   // one character back in front of getch; returns ch, or -1 if one is already there
int bioskey(int cmd);  // 0: blocking read of a full key code; 1: nonzero when a keystroke is waiting

// Ends the process with this status, putting the terminal back first. The headless driver turns it into
// a ProcessExit exception, so that tests can run the whole program in process.
[[noreturn]] void exit_process(int status);

// Forgets the half-read extended key and the character put back, as in a freshly started console.
void reset_keyboard();

}  // namespace con
