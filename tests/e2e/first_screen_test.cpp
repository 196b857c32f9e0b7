// The first screen in a real terminal, cell by cell and colour by colour, on a 256-colour terminal and on
// the two common 8-colour ones (where bright colours arrive as bold and blink).
#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

class FirstScreen : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FirstScreen, ShowsTheBarWithTheFilePullDownOverTheShade) {
  Options o = program_options();
  o.term = GetParam();
  Session* s = start(o);
  ASSERT_TRUE(s);
  // Shade 176 in light grey on blue behind; the bar on row 1 from column 15 with its labels at 17, 26, 38,
  // 49 and 59 in yellow on blue, Файл in white on cyan; the Файл box (14,2)-(26,5) with "Open - F3"
  // highlighted across the box and "Save - F2" below it.
  EXPECT_TRUE(shows(*s, menu_screen({})));
  EXPECT_FALSE(s->screen().cursor_visible()) << "the menus hide the cursor";
  EXPECT_TRUE(s->running());
}

INSTANTIATE_TEST_SUITE_P(Terminals, FirstScreen, ::testing::Values("xterm-256color", "xterm", "linux"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
}  // namespace e2e
