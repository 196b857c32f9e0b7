// libFuzzer target: arbitrary bytes as the log file. They are loaded, the loaded log is drawn by the
// editor's drawing routines, saved, and loaded again from what was saved; the second load must give the
// same records, entry strings and lines as the first. Finally the participant form shows each record and
// leaves it as it was.
// Any difference aborts with a description, so that libFuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/alloc.h"
#include "console/headless.h"
#include "console/keys.h"
#include "fuzz/tempdir.h"
#include "logbook/block.h"
#include "logbook/editor_screen.h"
#include "logbook/entry.h"
#include "logbook/log.h"
#include "logbook/log_file.h"
#include "logbook/logname.h"
#include "logbook/scramble_key.h"
#include "logbook/startup.h"
#include "logbook/team.h"
#include "myio1/cells.h"

namespace {

using namespace logbook;

struct Snapshot {
  member_rec q[3];
  std::string call, rezult, position;
  std::vector<std::string> lines;  // 28 bytes each: the text and its terminator
};

Snapshot take() {
  Snapshot s;
  std::memcpy(&s.q[0], g_team.members[0], sizeof(member_rec));
  std::memcpy(&s.q[1], g_team.members[1], sizeof(member_rec));
  std::memcpy(&s.q[2], g_team.members[2], sizeof(member_rec));
  s.call = logbook::g_entry.call;
  s.rezult = g_entry.points;
  s.position = g_entry.position;
  for (int i = 0; i < g_log.count; ++i) s.lines.emplace_back(g_log.lines[i]->s, kLineLen + 1);
  return s;
}

std::string g_dir;
keyfuzz::InDir* g_in = nullptr;  // the input's directory, left before a fault ends the process

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_loadlog: %s\n", what);
  if (g_in != nullptr) g_in->leave();
  std::abort();
}

void compare(const Snapshot& a, const Snapshot& b) {
  for (int k = 0; k < 3; ++k)
    if (std::memcmp(&a.q[k], &b.q[k], sizeof(member_rec)) != 0)
      fail("a participant record changed on save and load");
  if (a.call != b.call) fail("the call sign string changed on save and load");
  if (a.rezult != b.rezult) fail("the claimed points string changed on save and load");
  if (a.position != b.position) fail("the position string changed on save and load");
  if (a.lines.size() != b.lines.size()) fail("the number of lines changed on save and load");
  for (std::size_t i = 0; i < a.lines.size(); ++i)
    if (a.lines[i] != b.lines[i]) fail("a log line changed on save and load");
}

// The state of a fresh start: no lines, zero records, the initial entry strings; the run's key stays.
void reset_state() {
  const KeyBuffer key = g_key;
  reset_run_state();
  g_key = key;
  if (!allocate_run_data()) fail("no memory for a fresh start");
  set_initial_entry();
}

// Every line of a loaded log keeps its 27 characters and its terminator.
void check_lines() {
  if (g_log.count < 0 || g_log.count > kMaxLines) fail("number outside 0..400 after a load");
  for (int i = 0; i < g_log.count; ++i) {
    if (g_log.lines[i] == nullptr) fail("a counted line is missing");
    if (std::strlen(g_log.lines[i]->s) != kLineLen) fail("a loaded line is not 27 characters long");
  }
}

// Runs body with keys enough for any box that waits for one; a box that wants more is a fault.
void with_keys(int keys, void (*body)()) {
  con::HeadlessDriver kb;
  for (int i = 0; i < keys; ++i) kb.key(con::kEsc);
  con::RunEnd end = con::run_headless(body);
  if (end.kind == con::RunEnd::kScriptEnded) fail("a box kept waiting for keys");
  if (end.kind == con::RunEnd::kExited) fail("the program ended");
}

bool write_file(const char* name, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

LoadResult g_loaded_as;  // what the last load did
SaveOutcome g_saved_as;  // what the last save did

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = keyfuzz::temp_dir_for_process("logbook-fuzz-loadlog");
  if (g_dir.empty()) {
    std::perror("fuzz_loadlog: temporary directory");
    std::exit(1);
  }
  reset_run_state();
  if (!allocate_run_data()) {
    std::fputs("fuzz_loadlog: no memory\n", stderr);
    std::exit(1);
  }
  std::string err;
  if (!choose_key(nullptr, &err)) {
    std::fprintf(stderr, "fuzz_loadlog: %s\n", err.c_str());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  keyfuzz::InDir in(g_dir);
  g_in = &in;
  struct Forget {
    ~Forget() { g_in = nullptr; }
  } forget;
  keyfuzz::empty_dir();
  reset_state();
  const std::string input = log_name(logbook::g_entry.call);  // NONE.log
  if (!write_file(input.c_str(), data, size)) fail("cannot write the input file");

  with_keys(4, [] { g_loaded_as = loadlog(); });
  if (g_loaded_as != LoadResult::loaded)
    return 0;  // refused (too many lines) or no memory: nothing to compare
  check_lines();
  const Snapshot first = take();

  // Drawn as the editor draws it, on its last line.
  if (g_log.count > 0) {
    with_keys(0, [] {
      g_log.line = static_cast<i16>(g_log.count - 1);
      g_log.column = 1;
      g_log.cursor = 3;
      printlog(static_cast<i16>(g_log.line - 1));
      printcur(g_log.line);
    });
  }

  // Saved alone in the directory, so that the saved file is the only one there.
  unlink(input.c_str());
  with_keys(4, [] { g_saved_as = savelog(); });
  std::vector<std::string> files = keyfuzz::list_dir();
  if (g_saved_as.refused == SaveOutcome::Refused::empty_log && g_log.count < 1) return 0;
  if (!g_saved_as.saved()) {  // refused: the directory must hold nothing, no temporary file left behind
    if (!files.empty()) fail("a refused save left a file behind");
    return 0;
  }
  if (files.size() != 1) fail("a save left other than exactly one file");
  if (g_log.unsaved != 0) fail("a successful save left the log marked unsaved");

  // Loaded again from a fresh start, under the first name.
  if (rename(files[0].c_str(), input.c_str()) != 0) fail("cannot rename the saved file");
  reset_state();
  with_keys(4, [] { g_loaded_as = loadlog(); });
  if (g_loaded_as != LoadResult::loaded) fail("a saved file does not load again");
  check_lines();
  compare(first, take());

  // The participant form shows each record whatever it holds; Esc on each of its five fields changes
  // nothing, not a byte of a record.
  const Snapshot loaded = take();
  with_keys(16, [] {
    teamed(g_team.members[0]);
    teamed(g_team.members[1]);
    teamed(g_team.members[2]);
  });
  const Snapshot looked = take();
  for (int k = 0; k < 3; ++k)
    if (std::memcmp(&loaded.q[k], &looked.q[k], sizeof(member_rec)) != 0)
      fail("looking through the form changed a record");
  if (g_log.unsaved != 0) fail("looking through the form marked the log unsaved");
  return 0;
}
