#include "console/alloc.h"

#include <cstdlib>

namespace con {

namespace {
long g_allowed = -1;  // allocations still allowed before the seam refuses; -1 for no limit
}

void* zalloc(std::size_t bytes) {
  if (g_allowed == 0) return nullptr;
  if (g_allowed > 0) --g_allowed;
  return std::calloc(bytes ? bytes : 1, 1);
}

void zfree(void* p) {
  std::free(p);
}

void fail_allocations_after(long n) {
  g_allowed = n;
}

}  // namespace con
