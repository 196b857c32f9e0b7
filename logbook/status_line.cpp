// The log editor's status line: what it shows, composed as one row of text, and drawn only when that text
// differs from what the row holds.
#include "logbook/status_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "base/counted.h"
#include "console/conio.h"
#include "logbook/dupe.h"
#include "myio1/cells.h"

namespace logbook {

StatusSettings g_status;

namespace {

constexpr int kWidth = kStatusRight - kStatusLeft + 1;
constexpr u8 kAttr = myio1::c2a(14, 1);  // as the editor's frames
// Where each part starts, as a screen column, and the room of the middle part.
constexpr int kCountAt = 3, kMiddleAt = 17, kMiddleRoom = 40, kUnsavedAt = 60, kHelpAt = 72;
constexpr int kLongRoom = kUnsavedAt - 1 - kCountAt;  // a long note, from the count's place on
static_assert(kMiddleAt + kMiddleRoom < kUnsavedAt && kHelpAt + 7 <= kStatusRight);

std::string note;       // the event's note until the next key; empty: none
std::string line_note;  // a note that stays while the cursor is on line_note_on; empty: none
i16 line_note_on = -1;
std::string box_hint;  // the key hint of a yes/no box while it is up; empty: none
std::string shown;     // what the row holds now; empty: the background

void put(std::string& row, int column, std::string_view text, std::size_t room = kWidth) {
  std::size_t at = static_cast<std::size_t>(column - kStatusLeft);
  std::size_t n = std::min({text.size(), room, row.size() - at});
  row.replace(at, n, text.substr(0, n));
}

std::string dupe_check_text() {
  if (g_dupe.on == 0) return "Dupe check off";
  return "Dupe check on, " + std::to_string(g_dupe.window) + " min";
}

std::string three(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%03d", n % 1000);
  return b;
}

}  // namespace

void status_reset() {
  shown.clear();
  note.clear();
  line_note.clear();
  box_hint.clear();
}

std::string status_text() {
  std::string row(kWidth, ' ');
  if (!box_hint.empty()) {
    put(row, kCountAt, box_hint);
    return row;
  }
  const std::string& n = !note.empty() || line_note_on != g_log.line ? note : line_note;
  if (n.size() > static_cast<std::size_t>(kMiddleRoom)) {
    put(row, kCountAt, n, kLongRoom);
  } else {
    put(row, kCountAt, "QSO " + std::to_string(g_log.count) + "/" + std::to_string(kMaxLines));
    put(row, kMiddleAt, n.empty() ? dupe_check_text() : n, kMiddleRoom);
  }
  if (g_log.unsaved == 1) put(row, kUnsavedAt, "Unsaved");
  put(row, kHelpAt, "F1 Help");
  return row;
}

void status_show() {
  if (line_note_on != g_log.line) line_note.clear();  // the line it belonged to is left
  if (!g_status.on) return;
  std::string row = status_text();
  if (row == shown) return;
  std::array<unsigned char, 2 * kWidth> cells;
  for (int i = 0; i < kWidth; ++i) {
    cells[2 * i] = static_cast<unsigned char>(row[i]);
    cells[2 * i + 1] = kAttr;
  }
  con::puttext(kStatusLeft, kStatusRow, kStatusRight, kStatusRow, cells.data());
  shown = std::move(row);
}

void status_key() {
  note.clear();
}

void note_saved(const std::string& file) {
  note = "Saved " + file;
}

void status_box_hint(const char* hint) {
  box_hint = hint != nullptr ? hint : "";
  status_show();
}

void note_dupe(i16 earlier) {
  line_note = "Dupe of line " + three(earlier + 1) + ": cursor back on Time";
  line_note_on = g_log.line;
}

void note_no_dupe() {
  line_note.clear();
}

void note_overwritten(i16 line) {
  note = "Line " + three(line + 1) + " overwritten by the block (Ctrl+Z undoes)";
}

void note_dupe_check() {
  note = dupe_check_text();
}

void note_dupe_window() {
  note = "Dupe window " + std::to_string(g_dupe.window) + " min";
}

void note_block(int lines, int columns) {
  // The status line's own words, in every locale.
  const base::Tr& en = base::Tr::english();
  note = lines > 0 && columns > 0
             ? "Block fixed: " + base::counted(static_cast<std::size_t>(lines), "line", "lines", en) + " x " +
                   base::counted(static_cast<std::size_t>(columns), "column", "columns", en)
             : "Block fixed: no cells";
}

void note_renumbered(i16 first, i16 last) {
  note = "Sent renumbered: lines " + three(first + 1) + " to " + three(last + 1);
}

void note_undone(const std::string& what) {
  note = "Undone: " + what;
}

void note_nothing_to_undo() {
  note = "Nothing to undo";
}

void note_no_memory_to_undo() {
  note = "Cannot undo: no memory";
}

void note_line_finding(i16 line, const std::string& finding, bool relay) {
  note = "Line " + three(line + 1) + ": " + finding + (relay ? " (Shift+F6 renumbers)" : "");
}

void note_deleted(i16 line, bool relay_stale) {
  note = relay_stale ? "Relay stale from line " + three(line + 1) + " (Shift+F6 renumbers)"
                     : "Line " + three(line + 1) + " deleted";
}

void note_only_line() {
  note = "The only line of a log cannot be deleted";
}

}  // namespace logbook
