// What lies under the virtual screen: something that shows it and delivers keystrokes. The terminal driver
// talks to a real terminal; the headless driver plays a key script for tests.
#pragma once
#include "console/types.h"

namespace con {

// Thrown by a driver's end_process in place of exiting, where the whole program runs in process (under the
// headless driver, or the terminal driver set to throw); carries the exit status.
struct ProcessExit {
  int status;
};

class Driver {
 public:
  virtual ~Driver() = default;
  // Shows what changed on the virtual screen, then waits for the next keystroke and returns its key code.
  virtual u16 read_key() = 0;
  // True when a keystroke is waiting, without waiting for one.
  virtual bool key_waiting() = 0;
  // Rings the terminal's bell (after what changed on the screen has been shown); the screen stays as it is.
  virtual void bell() = 0;
  // Ends the process: puts the terminal back and exits, or throws ProcessExit.
  [[noreturn]] virtual void end_process(int status) = 0;
};

// The driver in use; none at start (keyboard reads then end the process with status 1).
void set_driver(Driver* d);
Driver* driver();

}  // namespace con
