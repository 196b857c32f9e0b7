// The full-screen program draws the same cells in every locale: its menus, boxes and notes are its own
// words, whatever LANG and LANGUAGE ask for (only logbook-report's messages follow the locale).
#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

class LocaleScreen : public ProgramTest {
 protected:
  // The screens after each step of a walk: the first screen, the Заявка pull-down, and the box that the
  // Отчет entry shows for an entry that lacks member 1's name.
  std::vector<std::string> walk(const std::string& lang, bool language_ru) {
    Options o = program_options();
    o.lang = lang;
    if (language_ru) o.env.push_back({"LANGUAGE", "ru"});
    Session* s = start(o);
    std::vector<std::string> screens;
    if (s == nullptr) return screens;
    s->settle();
    screens.push_back(s->screen().dump());
    for (std::string_view keys : {"\x1b[C\x1b[C", "\x1b[C", "\r"}) {
      s->send(keys);
      s->settle();
      screens.push_back(s->screen().dump());
    }
    return screens;
  }
};

TEST_F(LocaleScreen, RussianLocaleChangesNoCell) {
  const std::vector<std::string> plain = walk("C.UTF-8", false);
  ASSERT_EQ(plain.size(), 4u);
  EXPECT_NE(plain[3].find("Member 1"), std::string::npos) << plain[3];
  EXPECT_EQ(walk("ru_RU.UTF-8", false), plain);
  EXPECT_EQ(walk("ru_RU.UTF-8", true), plain);
}

}  // namespace
}  // namespace e2e
