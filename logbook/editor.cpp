// The log editor: opening it on the log, the line loop that enters each line, and the key loop that
// types into the current line and acts on the editor's keys.
#include "logbook/editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/ascii.h"
#include "console/alloc.h"
#include "console/conio.h"
#include "console/keys.h"
#include "console/screen.h"
#include "logbook/block.h"
#include "logbook/dupe.h"
#include "logbook/editor_screen.h"
#include "logbook/entry.h"
#include "logbook/help.h"
#include "logbook/line_delete.h"
#include "logbook/line_gen.h"
#include "logbook/live_check.h"
#include "logbook/log_file.h"
#include "logbook/logname.h"
#include "logbook/open_check.h"
#include "logbook/status_line.h"
#include "logbook/undo.h"
#include "myio1/cells.h"
#include "myio1/keyqueue.h"
#include "myio1/message.h"

namespace logbook {

namespace {
using myio1::c2a;

constexpr int kScreenBytes = 2 * con::kCols * con::kRows;
constexpr int kPage = 16;
constexpr int kCtrlY = con::kCtrlY & 0xFF, kCtrlZ = con::kCtrlZ & 0xFF;  // as getch reads them

// What a key does to the loops: nothing, enter the current line anew, or leave the editor.
enum class Next { kStay, kLine, kLeave };

bool in_block(i16 line, i16 col) {
  return g_block.cells[static_cast<std::size_t>(line) * 5 + col] != 0;
}
bool on_last_line() {
  return g_log.line >= g_log.count - 1;
}

void redraw() {
  printlog(static_cast<i16>(g_log.line - 1));
  printcur(g_log.line);
}

// The duplicate check on the call sign just keyed, and what it did told on the status line: a dupe (with
// the bell), ZEBU or DUP and a digit.
void checked_call() {
  const DupeFound found = check(g_log.line);
  g_log.cursor = 0;
  switch (found.event) {
    case DupeFound::kDuplicate:
      g_log.column = 0;  // on to Time, the cursor at its last digit
      g_log.cursor = 3;
      note_dupe(found.earlier);
      con::bell();
      break;
    case DupeFound::kSwitched:
      --g_log.column;  // the call sign is keyed anew
      note_no_dupe();
      note_dupe_check();
      break;
    case DupeFound::kWindow:
      --g_log.column;
      note_no_dupe();
      note_dupe_window();
      break;
    case DupeFound::kNone:
      note_no_dupe();
      break;
  }
}

// A letter (Call only) or a digit typed over the character at the cursor; a full column moves the
// cursor on by itself, and a full call sign runs the duplicate check.
void type_char(int c) {
  if (g_block.state == kMarking) return;  // marking takes no characters
  if (con::is_lower(c)) c -= 'a' - 'A';
  if (!con::is_digit(c) && !(con::is_upper(c) && g_log.column == 2)) return;
  const u8 echo = in_block(g_log.line, g_log.column) ? c2a(1, 3) : c2a(15, 3);
  g_log.lines[g_log.line]->s[txt[g_log.column] + g_log.cursor] = static_cast<char>(c);
  con::textattr(echo);
  con::putch(c);
  g_log.unsaved = 1;
  if (g_log.cursor < wid[g_log.column]) {
    ++g_log.cursor;
    return;
  }
  g_log.cursor = 0;
  if (g_log.column == 4) {
    g_log.column = 1;  // Sent filled: back to Time on the same line; only Enter goes on
    return;
  }
  if (g_log.column == 2) checked_call();
  ++g_log.column;
  if (g_log.column == 2) ++g_log.cursor;  // Call is entered after its "R"
}

// A typed character as one step of the undo.
void type_key(int c) {
  undo_begin();
  type_char(c);
  undo_end("typed character");
}

Next enter() {
  if (g_log.line + 1 >= kMaxLines) {
    // The table is full: no line is made, the editor stays where it is.
    myio1::message(19, 12, " The log holds its maximum of 400 lines ");
    return Next::kStay;
  }
  undo_begin();  // a new line made on the last one is a step, ended when the line loop has made it
  ++g_log.line;
  printlog(static_cast<i16>(g_log.line - 1));
  return Next::kLine;
}

void up() {
  if (g_log.line == 0) return;
  if (g_block.state == kMarking) {
    if (g_block.top >= g_log.line) return;  // marking stops at the anchor's line
    --g_log.line;
    g_block.bottom = g_log.line;
    ms();
  } else {
    --g_log.line;
  }
  redraw();
}

void down() {
  if (on_last_line()) return;  // Down never makes a line
  ++g_log.line;
  if (g_block.state == kMarking) {
    g_block.bottom = g_log.line;
    ms();
  }
  redraw();
}

void left() {
  if (g_block.state == kMarking) {
    if (g_block.left < g_log.column) {  // marking stops at the anchor's column
      g_block.right = static_cast<u8>(g_log.column - 1);
      ms();
      redraw();
      --g_log.column;
      // The cursor stays where it stood, within the narrower column (Ctrl+Z may have left it far in).
      if (g_log.cursor > wid[g_log.column]) g_log.cursor = static_cast<u8>(wid[g_log.column]);
    }
    return;
  }
  if (g_log.cursor > 0) {
    --g_log.cursor;
    return;
  }
  g_log.column = g_log.column == 1 ? 4 : g_log.column - 1;
  g_log.cursor = static_cast<u8>(wid[g_log.column]);
}

void right() {
  if (g_block.state == kMarking) {
    if (g_log.column < 4) {
      ++g_log.column;
      g_block.right = static_cast<u8>(g_log.column);
      ms();
      redraw();
    }
    return;
  }
  if (g_log.cursor < wid[g_log.column]) {
    ++g_log.cursor;
    return;
  }
  g_log.cursor = 0;
  g_log.column = g_log.column == 4 ? 1 : g_log.column + 1;
}

void block_key() {
  if (g_block.state == kNoBlock) {
    g_block.left = g_block.right = static_cast<u8>(g_log.column);
    g_block.top = g_block.bottom = g_log.line;
    g_block.state = kMarking;
    ms();
    printcur(g_log.line);
  } else if (g_block.state == kMarking) {
    g_block.state = kFixed;
    note_block(g_block.bottom - g_block.top + 1, g_block.right - g_block.left + 1);
  }
}

void drop_block() {
  g_block.left = g_block.right = 0;
  g_block.top = g_block.bottom = 0;
  g_block.state = kNoBlock;
  init();
}

void unmark() {
  drop_block();
  redraw();
}

// F2 writes the log; the editor stays as it is whatever came of it, and a good save is noted.
void save() {
  if (savelog().saved()) note_saved(save_name(log_name(g_entry.call)));
}

// F6: the Sent column of the next line from this one, and the cursor onto it.
void renum_next() {
  if (on_last_line()) return;
  undo_begin();
  renum(g_log.line);
  undo_end("F6 renumbering");
  ++g_log.line;
  redraw();
}

// Shift+F6: the Sent column of every line after the current one, each from the line before it as F6 makes
// it, and on to the last line.
void renum_rest() {
  if (on_last_line()) return;
  const i16 first = static_cast<i16>(g_log.line + 1);
  undo_begin();
  for (i16 n = g_log.line; n < g_log.count - 1; ++n) renum(n);
  undo_end("Shift+F6 renumbering");
  g_log.line = static_cast<i16>(g_log.count - 1);
  note_renumbered(first, g_log.line);
  redraw();
}

void page_up() {
  if (g_log.line == 0) return;
  g_log.line = static_cast<i16>(std::max(0, g_log.line - kPage));
  redraw();
}

void page_down() {
  if (on_last_line()) return;
  g_log.line = static_cast<i16>(std::min(g_log.count - 1, g_log.line + kPage));
  redraw();
}

// Ctrl+Up and Ctrl+Down: the fixed block one line up or down; the cursor goes down with it. A line whose
// characters the move writes over is named.
void block_up() {
  const i16 lost = overwritten_by_move(true);
  undo_begin();
  moveup();
  undo_end("block moved up");
  if (lost >= 0) note_overwritten(lost);
  redraw();
}

void block_down() {
  const i16 lost = overwritten_by_move(false);
  undo_begin();
  movedown();
  undo_end("block moved down");
  if (lost >= 0) note_overwritten(lost);
  if (!on_last_line()) ++g_log.line;
  redraw();
}

// Ctrl+Z: the newest change taken back, the cursor where it was made.
void undo_key() {
  const std::string what = undo();
  if (what.empty()) {
    if (can_undo())
      note_no_memory_to_undo();
    else
      note_nothing_to_undo();
    return;
  }
  note_undone(what);
  redraw();
}

// Ctrl+Y: the current line deleted after the question; later lines move up and are numbered by their place.
// A block goes, as its lines are no longer where it was marked.
Next delete_key() {
  if (g_log.count <= 1) {
    note_only_line();
    return Next::kStay;
  }
  const i16 n = g_log.line;
  char question[32];
  std::snprintf(question, sizeof question, " Delete line %03d ? ", (n + 1) % 1000);
  const int width = static_cast<int>(std::strlen(question)) + 2;
  if (myio1::question(static_cast<u8>((con::kCols - width) / 2 + 1), 12, question) != 1) return Next::kStay;
  undo_begin();
  delete_line(n);
  drop_block();
  char what[24];
  std::snprintf(what, sizeof what, "line %03d deleted", (n + 1) % 1000);
  undo_end(what);
  if (g_log.line >= g_log.count) g_log.line = static_cast<i16>(g_log.count - 1);
  // The line now in its place took its Sent from the line deleted.
  const std::optional<logfile::LineFinding> f = n < g_log.count ? first_finding(n) : std::nullopt;
  note_deleted(n, f && f->fault == logfile::LineFault::relay_broken);
  printlog(static_cast<i16>(g_log.line - 1));
  return Next::kLine;
}

// The extended keys that act where the editor stands and keep it on the current line.
struct KeyAction {
  int scan;
  void (*act)();
};
constexpr KeyAction kActions[] = {
    {con::scan::kF1, help},      {con::scan::kF2, save},         {con::scan::kF4, block_key},
    {con::scan::kF5, unmark},    {con::scan::kF6, renum_next},   {con::scan::kShiftF6, renum_rest},
    {con::scan::kPgUp, page_up}, {con::scan::kPgDn, page_down},  {con::scan::kLeft, left},
    {con::scan::kRight, right},  {con::scan::kCtrlUp, block_up}, {con::scan::kCtrlDown, block_down},
};

Next extended(int code) {
  namespace scan = con::scan;
  switch (code) {
    case scan::kF3:
      // Read back newest first: F10 (ignored by the bar), Left to Заявка, Enter on its entry, Right.
      myio1::myungetch(con::kRight);
      myio1::myungetch(con::kEnter);
      myio1::myungetch(con::kLeft);
      myio1::myungetch(con::kF10);
      return Next::kLeave;
    case scan::kF10:
      return Next::kLeave;
    case scan::kUp:
      up();
      return Next::kLine;
    case scan::kDown:
      down();
      return Next::kLine;
    default:
      break;
  }
  for (const KeyAction& k : kActions)
    if (k.scan == code) k.act();
  return Next::kStay;  // also after keys without a meaning here
}

// The keys after which the line the cursor stood on is checked, when it has left it: the keys that go to
// another line, and Tab past Sent.
bool leaves_line(int c, int code, i16 column_before) {
  if (c == '\r') return true;
  if (c == '\t') return column_before == 4;
  return c == 0 && (code == con::scan::kUp || code == con::scan::kDown || code == con::scan::kPgUp ||
                    code == con::scan::kPgDn);
}

// Keys on the current line until one of them moves to another line or leaves.
Next key_loop() {
  for (;;) {
    status_show();
    con::gotoxy(20 + win[g_log.column] + g_log.cursor, kInputRow);
    int c = con::getch();
    status_key();
    const i16 line_before = g_log.line, column_before = g_log.column;
    int code = 0;
    Next next = Next::kStay;
    if (c == ' ') {  // Space works as Right
      con::ungetch(con::scan::kRight);
      c = 0;
    }
    if (c == 0) {
      code = con::getch();
      next = extended(code);
    } else if (c == '\t') {
      g_log.column = g_log.column == 4 ? 1 : g_log.column + 1;
      g_log.cursor = 0;
    } else if (c == '\r') {
      next = enter();
    } else if (c == 27) {
      next = Next::kLeave;
    } else if (c == kCtrlZ) {
      undo_key();
    } else if (c == kCtrlY) {
      next = delete_key();
    } else {
      type_key(c);
    }
    if (leaves_line(c, code, column_before) && (g_log.line != line_before || c == '\t'))
      check_left_line(line_before);
    undo_note_saved();
    if (next != Next::kStay) return next;
  }
}

// Makes sure the log has a line to open on; false when the editor is not to open.
bool have_log() {
  if (g_log.count > 0) return true;
  const LoadResult r = loadlog();
  if (g_log.count > 0) return true;
  // A file refused (the loader has said why) is never offered to be replaced by a new log.
  if (r == LoadResult::unreadable || r == LoadResult::other_key || r == LoadResult::too_many_lines)
    return false;
  // No file, or a file without log lines: a new log is offered.
  if (r != LoadResult::no_memory) {
    if (myio1::question(28, 5, " Create a new file ? ") != 1) return false;
    if (create() == 0) {
      undo_new_log();  // a new log's history is its own, though its first line may be the last log's
      return true;
    }
  }
  // The file's lines, or the new log's first line, did not fit in memory: as for a new line without
  // memory, the box, no log, and the program goes on.
  myio1::message(31, 12, "OUT OF MEMORY!!!");
  return false;
}
}  // namespace

i16 edit() {
  // The entry check, then the call sign: a box names the first thing missing.
  if (const char* missing = missing_text(missing_entry())) {
    const int width = static_cast<int>(std::strlen(missing)) + 2;  // the box, frame included
    myio1::message(static_cast<u8>((con::kCols - width) / 2 + 1), 5, missing);
    return static_cast<i16>(con::kLeft);
  }
  if (!have_log()) return static_cast<i16>(con::kLeft);

  auto under = con::zalloc_owned(kScreenBytes);
  if (!under) return -1;
  con::gettext(1, 1, 80, 25, under.get());

  g_log.line = static_cast<i16>(g_log.count - 1);
  undo_open();
  draw_editor();
  status_reset();
  // While the editor is open a question's keys are told on its status line.
  struct HintOnStatusLine {
    HintOnStatusLine() { myio1::set_hint_place(status_box_hint); }
    ~HintOnStatusLine() { myio1::set_hint_place(nullptr); }
  } hint_place;
  printlog(static_cast<i16>(g_log.line - 1));

  Next next = Next::kLine;
  while (next != Next::kLeave) {
    if (g_log.line >= g_log.count) {
      if (genline(g_log.line)) {
        undo_end("new line");
      } else {
        // Nothing is added; what was keyed stays and can still be saved.
        myio1::message(31, 12, "OUT OF MEMORY!!!");
        --g_log.line;
        printlog(static_cast<i16>(g_log.line - 1));
      }
    }
    printcur(g_log.line);
    if (g_block.state != kMarking) g_log.column = 1;
    g_log.cursor = 3;
    next = key_loop();
  }

  con::puttext(1, 1, 80, 25, under.get());
  return 0;
}

}  // namespace logbook
