// The GoogleTest fixture of the end-to-end tests: starts the built program in sessions, shows what the
// terminal held when a test fails, and kills whatever still runs when the test ends.
#pragma once
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <vector>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/menu_screens.h"
#include "tests/e2e/harness/pty_session.h"

#ifndef LOGBOOK_BINARY
#error "LOGBOOK_BINARY must name the program under test"
#endif

namespace e2e {

inline Options program_options() {
  Options o;
  o.binary = LOGBOOK_BINARY;
  return o;
}

class ProgramTest : public ::testing::Test {
 protected:
  // A started session, or null (with a test failure) when it could not be started.
  Session* start(const Options& o = program_options()) {
    sessions_.push_back(std::make_unique<Session>());
    Session* s = sessions_.back().get();
    if (!s->start(o)) {
      ADD_FAILURE() << "cannot start " << o.binary << ": " << s->error();
      return nullptr;
    }
    return s;
  }

  void TearDown() override {
    for (auto& s : sessions_) {
      if (HasFailure()) std::cerr << s->report();
      s->stop();
    }
  }

  // Waits until the terminal shows the picture (the rectangle (x1,y1)-(x2,y2) of it).
  static ::testing::AssertionResult shows(Session& s, const Picture& p, int x1 = 1, int y1 = 1, int x2 = 80,
                                          int y2 = 25, int timeout_ms = kWaitMs) {
    if (s.wait_until([&] { return compare(s.screen(), p, x1, y1, x2, y2).empty(); }, timeout_ms))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen differs from the expected one:\n"
                                         << compare(s.screen(), p, x1, y1, x2, y2);
  }

  // Waits until the cursor is shown at (col, row).
  static ::testing::AssertionResult cursor_at(Session& s, int col, int row, int timeout_ms = kWaitMs) {
    auto& v = s.screen();
    if (s.wait_until([&] { return v.cursor_visible() && v.cursor_col() == col && v.cursor_row() == row; },
                     timeout_ms))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "cursor " << (v.cursor_visible() ? "shown" : "hidden") << " at (" << v.cursor_col() << ","
           << v.cursor_row() << "), not shown at (" << col << "," << row << ")";
  }

  // Waits until the text of row `row` from column `col` on begins with `utf8`.
  static ::testing::AssertionResult text_at(Session& s, int col, int row, const std::string& utf8,
                                            int timeout_ms = kWaitMs) {
    auto now = [&] { return s.screen().row_text(row, col).substr(0, utf8.size()); };
    if (s.wait_until([&] { return now() == utf8; }, timeout_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "row " << row << " from column " << col << " reads \"" << now() << "\", not \"" << utf8 << "\"";
  }

  // After the program has ended: the terminal is as it was before it started.
  static ::testing::AssertionResult terminal_put_back(Session& s, bool has_altscreen = true) {
    auto& v = s.screen();
    std::string why;
    if (has_altscreen && !v.altscreen_entered()) why += "the alternate screen was never used; ";
    if (v.altscreen()) why += "the alternate screen was not left; ";
    if (!v.cursor_visible()) why += "the cursor stays hidden; ";
    std::string modes = termios_difference(s.termios_at_start(), s.termios_now());
    if (!modes.empty()) why += "terminal modes not restored: " + modes;
    if (why.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
  }

  std::vector<std::unique_ptr<Session>> sessions_;
};

}  // namespace e2e
