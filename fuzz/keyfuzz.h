// Keystroke fuzzing of the whole program under the headless console: keys chosen as the session goes
// (fuzz/keygen.h), the program's invariants checked before every key, and a session runner that starts the
// program again when a run ends before its keys are used up. Shared by the bounded run in the test suite
// and the long runs in fuzz/.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/headless.h"
#include "console/keys.h"
#include "console/screen.h"
#include "fuzz/keygen.h"
#include "logbook/log.h"
#include "logbook/startup.h"

namespace keyfuzz {

// The highlighted entry of the menu bar (1 Файл to 5 Выход), 0 when none shows.
inline int bar_entry() {
  static const int label_column[] = {17, 26, 38, 49, 59};
  for (int i = 0; i < 5; ++i)
    if (con::screen().at(label_column[i], 1).attr == 0x3F) return i + 1;
  return 0;
}

// True while the log editor's screen is up: its column header on row 6.
inline bool editor_on_screen() {
  static const char header[] = "   NN   Time    Call    Received    Sent   ";
  for (int i = 0; header[i]; ++i)
    if (con::screen().at(19 + i, 6).ch != static_cast<unsigned char>(header[i])) return false;
  return true;
}

// The program's invariants; an empty string when they hold, else what is broken.
inline std::string check_invariants() {
  using namespace logbook;
  char msg[160];
  if (g_log.count < 0 || g_log.count > kMaxLines) {
    std::snprintf(msg, sizeof msg, "number %d outside 0..400", g_log.count);
    return msg;
  }
  if (g_log.count > 0 && g_log.lines == nullptr) return "lines counted but no line table";
  for (int i = 0; i < g_log.count; ++i) {
    const log_line* l = g_log.lines[i];
    if (l == nullptr) {
      std::snprintf(msg, sizeof msg, "line %d of %d missing", i, g_log.count);
      return msg;
    }
    if (std::strlen(l->s) != kLineLen) {
      std::snprintf(msg, sizeof msg, "line %d is %zu characters long", i, std::strlen(l->s));
      return msg;
    }
  }
  const con::Screen& s = con::screen();
  if (s.win_left < 1 || s.win_top < 1 || s.win_right > con::kCols || s.win_bottom > con::kRows ||
      s.win_left > s.win_right || s.win_top > s.win_bottom)
    return "output window off the screen";
  if (s.cur_x < s.win_left || s.cur_x > s.win_right || s.cur_y < s.win_top || s.cur_y > s.win_bottom)
    return "cursor outside the output window";
  if (editor_on_screen()) {
    if (g_log.count < 1 || g_log.line < 0 || g_log.line >= g_log.count) {
      std::snprintf(msg, sizeof msg, "editor open with point %d, number %d", g_log.line, g_log.count);
      return msg;
    }
    if (g_log.column < 1 || g_log.column > 4) {
      std::snprintf(msg, sizeof msg, "editor open with field %d", g_log.column);
      return msg;
    }
    if (g_log.cursor > wid[g_log.column]) {
      std::snprintf(msg, sizeof msg, "cur %d past the end of column %d", g_log.cursor, g_log.column);
      return msg;
    }
  }
  return {};
}

struct Outcome {
  long delivered = 0;   // keys read by the program
  long in_editor = 0;   // of them, keys read while the log editor was open
  int runs = 0;         // starts of the program (it is started again after it ends)
  long fault_key = -1;  // keys delivered when the invariant broke, -1 for none
  std::string fault;
};

struct Fault {};  // ends a session at the first broken invariant

// Chooses the keys as the session goes, from what the screen shows: after each start of the program
// mostly the warm-up; in the editor its own alphabet; elsewhere the menus' alphabet, and after a while
// away from the editor a way back to it (Esc out of whatever is open, the bar to Отчет, Enter).
class Player {
 public:
  explicit Player(Source& src) : src_(src) {}
  void started() { fresh_ = true; }
  // Queues the next keys; false when the source or the budget is used up.
  bool next(std::vector<u16>& out, long delivered) {
    if (delivered >= src_.budget()) return false;
    bool editor = editor_on_screen();
    if (editor) {
      away_ = 0;
      attempts_ = 0;
    }
    if (fresh_) {
      fresh_ = false;
      std::uint32_t v;
      if (!src_.choose(10, &v)) return false;
      if (v < 8) {
        add_warmup(out);
        return true;
      }
    }
    if (editor) return add_pick(out, kEditorKeys, src_);
    if (cooldown_ > 0) {
      --cooldown_;
      return add_pick(out, kMenuKeys, src_);
    }
    if (away_ < 40) return add_pick(out, kMenuKeys, src_);
    if (!escaped_) {  // out of forms, fields, boxes and the pull-down
      for (int i = 0; i < 6; ++i) out.push_back(con::kEsc);
      escaped_ = true;
      return true;
    }
    escaped_ = false;
    if (++attempts_ > 3) {  // the editor will not open (entry incomplete, say): wander for a while
      attempts_ = 0;
      cooldown_ = 200;
      return add_pick(out, kMenuKeys, src_);
    }
    int at = bar_entry();
    for (int i = at; at > 0 && i < 4; ++i) out.push_back(con::kRight);
    if (at == 5) out.push_back(con::kLeft);
    out.push_back(con::kEnter);
    return true;
  }
  void delivered_one() {
    if (!editor_on_screen()) ++away_;
  }

 private:
  Source& src_;
  bool fresh_ = false, escaped_ = false;
  int away_ = 0, attempts_ = 0, cooldown_ = 0;
};

// Runs the program in the current directory on keys chosen from src, starting it again whenever it ends
// before they are used up, with the invariants checked before every key.
inline Outcome run_session(Source& src) {
  Outcome out;
  Player player(src);
  con::HeadlessDriver kb;
  std::vector<u16> chunk;
  kb.on_read = [&](int delivered) {
    bool editor = editor_on_screen();
    if (editor && delivered > 0) ++out.in_editor;
    std::string f = check_invariants();
    if (!f.empty()) {
      out.fault = f;
      out.fault_key = delivered;
      throw Fault{};
    }
    if (delivered > 0) player.delivered_one();
    if (kb.pending() > 0) return;
    chunk.clear();
    if (player.next(chunk, delivered))
      for (u16 k : chunk) kb.key(k);
  };
  static char name[] = "logbook";
  static char* argv[] = {name, nullptr};
  try {
    for (;;) {
      int before = kb.delivered();
      con::reset_console();
      player.started();
      con::RunEnd end = con::run_headless([] { logbook::logbook_main(1, argv); });
      ++out.runs;
      if (end.kind == con::RunEnd::kScriptEnded || kb.delivered() == before) break;
    }
  } catch (const Fault&) {
  }
  out.delivered = kb.delivered();
  return out;
}

inline Outcome run_seeded(std::uint64_t seed, long keys) {
  Source src(seed, keys);
  return run_session(src);
}

}  // namespace keyfuzz
