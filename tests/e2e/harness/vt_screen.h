// A terminal emulator for the tests: libvterm fed with everything the program writes, read back as cells of
// a UTF-8 character and PC colours (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light
// grey, 8-15 bright), the cursor, and the terminal modes that must be put back on exit.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace e2e {

struct Cell {
  std::string ch;  // UTF-8; an empty cell reads as a blank
  int code = -1;   // the CP866 byte of ch, or -1 when CP866 lacks it
  int fg = 7;      // PC colour; on 8-colour terminals a bold foreground counts as bright
  int bg = 0;      // PC colour; on 8-colour terminals a blinking background counts as bright
  bool bold = false, blink = false, reverse = false;
};

class VtScreen {
 public:
  VtScreen(int cols, int rows);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void feed(std::string_view bytes);
  void resize(int cols, int rows);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // Positions are 1-based, as the program counts them: column 1 to cols(), row 1 to rows().
  Cell cell(int col, int row) const;
  std::string row_text(int row, int from = 1, int to = 0) const;  // UTF-8, columns from..to (0: last)
  std::string text() const;                                       // every row, each ended by '\n'
  int cursor_col() const;
  int cursor_row() const;
  bool cursor_visible() const { return cursor_visible_; }
  bool altscreen() const { return altscreen_; }
  bool altscreen_entered() const { return altscreen_entered_; }  // ever, since the start
  // Control sequences libvterm did not know (for diagnostics).
  const std::vector<std::string>& unrecognised() const { return unrecognised_; }
  // What the terminal answers (e.g. to a device-attributes query); the session writes it back to the program.
  std::function<void(std::string_view)> on_answer;

  // A picture of the screen for failure messages: the text, then each row's colours as fg/bg hex digits.
  std::string dump() const;

  // Callback entry points (public for the C callbacks).
  void note_prop(int prop, bool value);
  void note_unrecognised(std::string what) { unrecognised_.push_back(std::move(what)); }

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  int cols_, rows_;
  bool cursor_visible_ = true;
  bool altscreen_ = false;
  bool altscreen_entered_ = false;
  std::vector<std::string> unrecognised_;
};

// The PC colour of an ANSI colour number 0-15: red and blue, and brown and cyan, trade places.
constexpr int pc_from_ansi(int ansi) {
  constexpr int low[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return low[ansi & 7] | (ansi & 8);
}

std::string utf8_of(char32_t u);

}  // namespace e2e
