// The driver in use.
#include "console/driver.h"

namespace con {

namespace {
Driver* g_driver = nullptr;
}

void set_driver(Driver* d) {
  g_driver = d;
}

Driver* driver() {
  return g_driver;
}

}  // namespace con
