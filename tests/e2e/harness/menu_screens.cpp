#include "tests/e2e/harness/menu_screens.h"

#include <cstdio>
#include <vector>

#include "base/cp866.h"

namespace e2e {

Picture::Picture() {
  code_.fill(' ');
  attr_.fill(attr(7, 0));
}

void Picture::fill(int x1, int y1, int x2, int y2, uint8_t c, uint8_t a) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) code_[index(x, y)] = c, attr_[index(x, y)] = a;
}

void Picture::put(int x, int y, std::string_view cp866, uint8_t a) {
  for (char ch : cp866) {
    if (x > 80) break;
    code_[index(x, y)] = static_cast<uint8_t>(ch);
    attr_[index(x, y)] = a;
    ++x;
  }
}

void Picture::recolour(int x, int y, int len, uint8_t a) {
  for (int i = 0; i < len && x + i <= 80; ++i) attr_[index(x + i, y)] = a;
}

void Picture::frame(int x1, int y1, int x2, int y2, uint8_t a) {
  fill(x1 + 1, y1, x2 - 1, y1, 196, a);
  fill(x1 + 1, y2, x2 - 1, y2, 196, a);
  fill(x1, y1 + 1, x1, y2 - 1, 179, a);
  fill(x2, y1 + 1, x2, y2 - 1, 179, a);
  fill(x1, y1, x1, y1, 218, a);
  fill(x2, y1, x2, y1, 191, a);
  fill(x1, y2, x1, y2, 192, a);
  fill(x2, y2, x2, y2, 217, a);
}

std::string compare(const VtScreen& s, const Picture& p, int x1, int y1, int x2, int y2, int max_reports) {
  std::string out;
  int bad = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      Cell c = s.cell(x, y);
      int want_fg = p.attr_at(x, y) & 15, want_bg = p.attr_at(x, y) >> 4;
      // The colour of a blank's (invisible) foreground is not part of what the user sees.
      bool blank = p.code(x, y) == ' ' && (c.code == ' ' || c.code == 0);
      if ((c.code == p.code(x, y) || blank) && (c.fg == want_fg || blank) && c.bg == want_bg) continue;
      if (++bad > max_reports) continue;
      char buf[160];
      std::snprintf(buf, sizeof buf, "(%d,%d): want '%s' %d on %d, got '%s' %d on %d\n", x, y,
                    std::string(con::cp866_glyph_utf8(p.code(x, y))).c_str(), want_fg, want_bg, c.ch.c_str(),
                    c.fg, c.bg);
      out += buf;
    }
  if (bad > max_reports) out += "... " + std::to_string(bad) + " cells differ in all\n";
  return out;
}

Picture menu_screen(const MenuState& m) {
  using con::cp866_text;
  const std::string_view bar[5] = {cp866_text<"  Файл  ">, cp866_text<"  Команда  ">,
                                   cp866_text<"  Заявка  ">, cp866_text<"  Отчет  ">,
                                   cp866_text<"  Выход  ">};

  Picture p;
  p.fill(1, 1, 80, 25, kShade, kBackAttr);
  p.fill(15, 1, 66, 1, ' ', kMenuAttr);
  for (int i = 0; i < 5; ++i) p.put(kBarCol[i], 1, bar[i], kMenuAttr);
  p.recolour(kBarCol[m.bar - 1], 1, static_cast<int>(bar[m.bar - 1].size()), kMarkAttr);

  if (m.open > 0 && m.bar <= 3) {
    std::vector<std::string> labels;
    if (m.bar == 1) labels = {"Open - F3", "Save - F2"};
    if (m.bar == 2)
      for (char n : {'1', '2', '3'}) labels.push_back(std::string(cp866_text<" Участник ">) + n + ' ');
    if (m.bar == 3)
      labels = {cp866_text<"Позывной      - "> + m.call, cp866_text<"Номер позиции   - "> + m.position,
                cp866_text<"Заявлено очков - "> + m.rezult};
    const Box& b = kPullDown[m.bar - 1];
    p.frame(b.left, b.top, b.right, b.bottom, kMenuAttr);
    p.fill(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1, ' ', kMenuAttr);
    for (size_t i = 0; i < labels.size(); ++i)
      p.put(b.left + 2, b.top + 1 + static_cast<int>(i), labels[i], kMenuAttr);
    p.recolour(b.left + 1, b.top + m.open, b.right - b.left - 1, kMarkAttr);
  }
  return p;
}

}  // namespace e2e
