// The one virtual screen of the process.
#include "console/screen.h"

namespace con {

namespace {
Screen g_screen;
}

Screen& screen() {
  return g_screen;
}

}  // namespace con
