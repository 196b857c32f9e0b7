// libFuzzer target: the fuzzer's bytes choose the keys (one byte a choice: the warm-up into the editor,
// weighted picks inside and outside it) that drive the whole program under the headless console, with the
// program's invariants checked before every key. A broken invariant aborts, so that libFuzzer keeps the
// input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/keyfuzz.h"
#include "fuzz/tempdir.h"

namespace {
std::string g_dir;
long g_keys = 0, g_in_editor = 0, g_sessions = 0;
void report() {
  std::fprintf(stderr, "fuzz_keys: %ld sessions, %ld keys delivered, %ld of them in the editor\n", g_sessions,
               g_keys, g_in_editor);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = keyfuzz::temp_dir_for_process("logbook-fuzz-keys");
  if (g_dir.empty()) {
    std::perror("fuzz_keys: temporary directory");
    std::exit(1);
  }
  std::atexit(report);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return -1;  // long inputs only slow the search down
  keyfuzz::InDir in(g_dir);
  keyfuzz::empty_dir();
  keyfuzz::Source src(data, size);
  keyfuzz::Outcome out = keyfuzz::run_session(src);
  g_keys += out.delivered;
  g_in_editor += out.in_editor;
  ++g_sessions;
  if (!out.fault.empty()) {
    in.leave();
    std::fprintf(stderr, "fuzz_keys: invariant broken after %ld keys: %s\n", out.fault_key,
                 out.fault.c_str());
    std::abort();
  }
  return 0;
}
