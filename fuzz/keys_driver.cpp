// The long seeded keystroke run: sessions of random weighted keys over the whole program, one seed each,
// every session in an empty directory, so that any session can be replayed alone from its seed.
//
//   keys_driver [--seed S] [--sessions N] [--keys K] [--total-keys M]
//
// Runs sessions S, S+1, ... of K keys each (default 3000) until N sessions or M keys are done. Stops at the
// first broken invariant and prints how to replay it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/keyfuzz.h"
#include "fuzz/tempdir.h"

int main(int argc, char** argv) {
  unsigned long long seed = 1;
  long sessions = -1, keys_per_session = 3000, total_keys = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seed")) {
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (!std::strcmp(argv[i], "--sessions")) {
      sessions = std::atol(argv[i + 1]);
    } else if (!std::strcmp(argv[i], "--keys")) {
      keys_per_session = std::atol(argv[i + 1]);
    } else if (!std::strcmp(argv[i], "--total-keys")) {
      total_keys = std::atol(argv[i + 1]);
    } else {
      std::fprintf(stderr, "usage: %s [--seed S] [--sessions N] [--keys K] [--total-keys M]\n", argv[0]);
      return 2;
    }
  }
  if (sessions < 0 && total_keys < 0) sessions = 100;
  std::string dir = keyfuzz::enter_temp_dir("logbook-keys-driver");
  if (dir.empty()) {
    std::perror("keys_driver: temporary directory");
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  long done = 0, keys = 0, runs = 0, in_editor = 0;
  while ((sessions < 0 || done < sessions) && (total_keys < 0 || keys < total_keys)) {
    unsigned long long s = seed + static_cast<unsigned long long>(done);
    keyfuzz::empty_dir();
    keyfuzz::Outcome out = keyfuzz::run_seeded(s, keys_per_session);
    keys += out.delivered;
    runs += out.runs;
    in_editor += out.in_editor;
    ++done;
    if (!out.fault.empty()) {
      std::printf(
          "FAULT in session %llu after %ld keys: %s\nreplay: %s --seed %llu --sessions 1 --keys %ld\n", s,
          out.fault_key, out.fault.c_str(), argv[0], s, keys_per_session);
      return 1;
    }
    if (done % 100 == 0) {
      double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("%ld sessions, %ld keys (%ld in the editor), %ld program starts, %.0f s\n", done, keys,
                  in_editor, runs, secs);
      std::fflush(stdout);
    }
  }
  keyfuzz::empty_dir();
  rmdir(dir.c_str());
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "done: %ld sessions from seed %llu, %ld keys (%ld in the editor), %ld program starts, %.1f s, "
      "no invariant broken\n",
      done, seed, keys, in_editor, runs, secs);
  return 0;
}
