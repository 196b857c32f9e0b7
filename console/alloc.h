// Heap allocation for the program's buffers: zero-filled, null on failure, with a seam through which tests
// make an allocation fail. Per-call buffers hold their memory in an owned<> so that it is released however
// the call ends.
#pragma once
#include <cstddef>
#include <memory>

namespace con {

void* zalloc(std::size_t bytes);  // zero-filled; nullptr when the heap (or the test seam) refuses
void zfree(void* p);

struct ZFree {
  void operator()(void* p) const { zfree(p); }
};
template <class T>
using owned = std::unique_ptr<T, ZFree>;

template <class T = unsigned char>
owned<T> zalloc_owned(std::size_t count) {
  return owned<T>(static_cast<T*>(zalloc(count * sizeof(T))));
}

// Test seam: after n more successful allocations every further one fails; -1 (the start) lets all pass.
void fail_allocations_after(long n);

}  // namespace con
