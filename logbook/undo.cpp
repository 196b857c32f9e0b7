#include "logbook/undo.h"

#include <algorithm>
#include <cstring>

#include "console/alloc.h"
#include "logbook/entry.h"

namespace logbook {

UndoHistory g_undo;

namespace {

bool same_line(const log_line& a, const log_line* b) {
  return b != nullptr && std::memcmp(a.s, b->s, sizeof a.s) == 0;
}

bool same_block(const Block& a, const Block& b) {
  return a.state == b.state && a.left == b.left && a.right == b.right && a.top == b.top &&
         a.bottom == b.bottom && a.cells == b.cells;
}

// Whether the log's lines are those of `image`.
bool lines_are(const std::vector<log_line>& image) {
  if (static_cast<std::size_t>(g_log.count) != image.size()) return false;
  for (std::size_t i = 0; i < image.size(); ++i)
    if (!same_line(image[i], g_log.lines[i])) return false;
  return true;
}

std::vector<log_line> lines_now() {
  std::vector<log_line> image(static_cast<std::size_t>(std::max<i16>(g_log.count, 0)));
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = *g_log.lines[i];
  return image;
}

// The three entry strings, each its whole buffer, one after the other.
std::string entry_now() {
  std::string s;
  for (auto [text, size] : {std::pair{g_entry.call, kCallSize}, std::pair{g_entry.points, kRezultSize},
                            std::pair{g_entry.position, kPositionSize}})
    s.append(text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string());
  return s;
}

std::array<member_rec, 3> members_now() {
  std::array<member_rec, 3> m{};
  for (std::size_t i = 0; i < m.size(); ++i)
    if (g_team.members[i] != nullptr) m[i] = *g_team.members[i];
  return m;
}

bool at_saved_bytes() {
  if (!g_undo.saved_known || !lines_are(g_undo.saved_lines) || entry_now() != g_undo.saved_entry)
    return false;
  const std::array<member_rec, 3> m = members_now();
  return std::memcmp(m.data(), g_undo.saved_members.data(), sizeof m) == 0;
}

}  // namespace

void undo_note_saved() {
  if (g_log.unsaved != 0) return;
  g_undo.saved_known = true;
  g_undo.saved_lines = lines_now();
  g_undo.saved_members = members_now();
  g_undo.saved_entry = entry_now();
}

void undo_new_log() {
  g_undo.steps.clear();
  g_undo.saved_known = false;
  g_undo.seen = lines_now();
}

void undo_open() {
  if (!lines_are(g_undo.seen)) {
    g_undo.steps.clear();
    g_undo.saved_known = false;
    g_undo.seen = lines_now();
  }
  undo_note_saved();
}

void undo_begin() {
  // The history follows the log change by change; a log found otherwise than last seen starts it anew.
  if (!lines_are(g_undo.seen)) {
    g_undo.steps.clear();
    g_undo.seen = lines_now();
  }
  g_undo.seen_block = g_block;
  g_undo.line = g_log.line;
  g_undo.column = g_log.column;
  g_undo.cursor = g_log.cursor;
}

void undo_end(const std::string& what) {
  UndoStep step;
  step.what = what;
  step.count = static_cast<i16>(g_undo.seen.size());
  step.line = g_undo.line;
  step.column = g_undo.column;
  step.cursor = g_undo.cursor;
  const std::size_t now = static_cast<std::size_t>(std::max<i16>(g_log.count, 0));
  const std::size_t before = g_undo.seen.size();
  // A line the change added needs nothing kept: the step's count takes it away again. The lines altered are
  // counted first, so that the step holds no room beyond them.
  auto altered = [&](std::size_t i) { return i >= now || !same_line(g_undo.seen[i], g_log.lines[i]); };
  std::size_t n = 0;
  for (std::size_t i = 0; i < before; ++i) n += altered(i) ? 1 : 0;
  step.lines.reserve(n);
  for (std::size_t i = 0; i < before; ++i)
    if (altered(i)) step.lines.emplace_back(static_cast<i16>(i), g_undo.seen[i]);
  const bool block_changed = !same_block(g_undo.seen_block, g_block);
  if (block_changed) step.block = std::make_unique<Block>(g_undo.seen_block);
  if (step.lines.empty() && now == before && !block_changed) return;
  g_undo.seen = lines_now();
  g_undo.steps.push_back(std::move(step));
  if (g_undo.steps.size() > kUndoSteps) g_undo.steps.pop_front();
}

bool can_undo() {
  return !g_undo.steps.empty();
}

std::string undo() {
  if (g_undo.steps.empty() || !lines_are(g_undo.seen)) return "";
  UndoStep& step = g_undo.steps.back();
  // Lines that the change removed come back: their slots get lines first, so that a failure changes nothing.
  std::vector<i16> made;
  for (i16 i = g_log.count; i < step.count; ++i) {
    if (g_log.lines[i] != nullptr) continue;
    g_log.lines[i] = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
    if (g_log.lines[i] == nullptr) {
      for (i16 j : made) {
        con::zfree(g_log.lines[j]);
        g_log.lines[j] = nullptr;
      }
      return "";
    }
    made.push_back(i);
  }
  // Lines that the change added go.
  for (i16 i = step.count; i < g_log.count; ++i) {
    con::zfree(g_log.lines[i]);
    g_log.lines[i] = nullptr;
  }
  for (const auto& [i, line] : step.lines) *g_log.lines[i] = line;
  g_log.count = step.count;
  if (step.block) g_block = *step.block;
  g_log.line = step.line;
  g_log.column = step.column;
  g_log.cursor = step.cursor;
  g_log.unsaved = at_saved_bytes() ? 0 : 1;
  std::string what = std::move(step.what);
  g_undo.steps.pop_back();
  g_undo.seen = lines_now();
  return what;
}

}  // namespace logbook
