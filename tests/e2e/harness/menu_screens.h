// Expected pictures of the 80x25 screen, cell by cell (CP866 character and PC colour attribute), and the
// pictures of the main menu tree that several tests compare the terminal with.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/e2e/harness/vt_screen.h"

namespace e2e {

constexpr uint8_t attr(int fg, int bg) {
  return static_cast<uint8_t>(fg + 16 * bg);
}
inline constexpr uint8_t kBackAttr = attr(7, 1);   // light grey on blue
inline constexpr uint8_t kMenuAttr = attr(14, 1);  // yellow on blue
inline constexpr uint8_t kMarkAttr = attr(15, 3);  // white on cyan
inline constexpr uint8_t kShade = 176;             // the light shade behind everything

class Picture {
 public:
  Picture();  // all blanks, light grey on black
  void fill(int x1, int y1, int x2, int y2, uint8_t code, uint8_t a);
  void put(int x, int y, std::string_view cp866, uint8_t a);
  void recolour(int x, int y, int len, uint8_t a);
  void frame(int x1, int y1, int x2, int y2, uint8_t a);  // single lines, no shadow
  uint8_t code(int x, int y) const { return code_[index(x, y)]; }
  uint8_t attr_at(int x, int y) const { return attr_[index(x, y)]; }

 private:
  static int index(int x, int y) { return (y - 1) * 80 + (x - 1); }
  std::array<uint8_t, 2000> code_{}, attr_{};
};

// Compares the rectangle (x1,y1)-(x2,y2) of the terminal (default: the whole 80x25 at its top-left) with
// the picture. Empty when every cell's character and both colours match, else the first mismatches.
std::string compare(const VtScreen& s, const Picture& p, int x1 = 1, int y1 = 1, int x2 = 80, int y2 = 25,
                    int max_reports = 12);

// The main menu tree as the user sees it.
struct MenuState {
  int bar = 1;  // highlighted bar entry: 1 Файл, 2 Команда, 3 Заявка, 4 Отчет, 5 Выход
  int open = 1;  // highlighted entry of the pull-down open under it; 0 when none is open
  // The values of the three entry strings (CP866), as the Заявка pull-down shows them.
  std::string call = "NONE ", position = "0 ", rezult = " 0 ";
};
Picture menu_screen(const MenuState& m);

// Label columns of the bar entries 1 to 5, and the pull-downs' boxes (entries 1 to 3).
inline constexpr int kBarCol[5] = {17, 26, 38, 49, 59};
struct Box {
  int left, top, right, bottom;
};
inline constexpr Box kPullDown[3] = {{14, 2, 26, 5}, {24, 2, 38, 6}, {32, 2, 55, 6}};

}  // namespace e2e
