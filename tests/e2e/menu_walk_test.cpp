// Walking the menu tree with the arrow keys in a real terminal, the exit through Выход, the steering of
// "Open - F3", and Esc: alone it acts at once; an escape sequence the program does not know does nothing.
#include <cstdio>

#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

using namespace keys;

class MenuWalk : public ProgramTest {};

TEST_F(MenuWalk, RightOpensEachPullDownOnArrivalAndRestoresTheScreenUnderTheLast) {
  Session* s = start();
  ASSERT_TRUE(s);
  ASSERT_TRUE(shows(*s, menu_screen({})));
  // Each picture is the whole screen: the box that closed must have left nothing behind.
  struct Step {
    int bar, open;
  } const walk[] = {{2, 1}, {3, 1}, {4, 0}, {4, 0}, {5, 0}, {1, 1}};
  for (const auto& step : walk) {
    s->send(kRight);
    s->settle(60);
    ASSERT_TRUE(shows(*s, menu_screen({.bar = step.bar, .open = step.open})))
        << "after Right, expecting bar entry " << step.bar;
  }
}

TEST_F(MenuWalk, LeftFromFileWrapsToExitWhoseEnterEndsTheProgramAndPutsTheTerminalBack) {
  Session* s = start();
  ASSERT_TRUE(s);
  ASSERT_TRUE(shows(*s, menu_screen({})));
  s->send(kLeft);
  ASSERT_TRUE(shows(*s, menu_screen({.bar = 5, .open = 0})));
  EXPECT_TRUE(s->running()) << "Выход waits for a key of its own";
  s->send(kEnter);
  auto st = s->wait_exit();
  ASSERT_TRUE(st) << "an empty log ends without a question";
  EXPECT_TRUE(exited_with(st, 0)) << describe_status(st);
  EXPECT_TRUE(terminal_put_back(*s));
}

TEST_F(MenuWalk, OpenF3EndsInTheCallSignFieldOfTheEntryPullDown) {
  Session* s = start();
  ASSERT_TRUE(s);
  ASSERT_TRUE(shows(*s, menu_screen({})));
  s->send(kEnter);
  // The menus walk on by themselves to Заявка, whose call-sign entry runs its field: NONE in yellow on
  // cyan at column 50 of row 3, the cursor on its last letter.
  Picture p = menu_screen({.bar = 3, .open = 1});
  p.recolour(50, 3, 4, attr(14, 3));
  EXPECT_TRUE(shows(*s, p));
  ASSERT_TRUE(cursor_at(*s, 53, 3));
  // The field takes keys: the first letter empties it and stands in white on cyan.
  s->send("u");
  EXPECT_TRUE(text_at(*s, 50, 3, "U   "));
  EXPECT_EQ(s->screen().cell(50, 3).fg, 15);
  EXPECT_EQ(s->screen().cell(50, 3).bg, 3);
}

TEST_F(MenuWalk, LoneEscClosesThePullDownWithoutAFollowingKey) {
  Session* s = start();
  ASSERT_TRUE(s);
  ASSERT_TRUE(shows(*s, menu_screen({})));
  auto t0 = Clock::now();
  s->send(kEsc);
  ASSERT_TRUE(shows(*s, menu_screen({.bar = 1, .open = 0})));
  std::printf("Esc to the closed pull-down on the screen: %.1f ms\n", ms_since(t0));
  // The highlight stays on Файл, where Enter opens it again.
  s->send(kEnter);
  EXPECT_TRUE(shows(*s, menu_screen({})));
}

// Sequences that no key of the program sends; each must be swallowed whole, never read as Esc (which
// would close the pull-down or end the field) or as the characters behind it (typed into the field).
constexpr std::string_view kUnknown[] = {"\x1b[99~", "\x1b[1;2X", "\x1b[?42z", "\x1b[5 q"};

TEST_F(MenuWalk, UnknownEscapeSequencesChangeNothing) {
  Session* s = start();
  ASSERT_TRUE(s);
  ASSERT_TRUE(shows(*s, menu_screen({})));
  for (auto seq : kUnknown) s->send(seq);
  s->settle(150);
  EXPECT_TRUE(shows(*s, menu_screen({}), 1, 1, 80, 25, 0)) << "in the Файл pull-down";
  s->send(kDown);  // and the keys after them still work
  EXPECT_TRUE(shows(*s, menu_screen({.open = 2})));

  s->send(kUp);
  s->send(kEnter);  // "Open - F3": the call-sign field
  ASSERT_TRUE(cursor_at(*s, 53, 3));
  for (auto seq : kUnknown) s->send(seq);
  s->settle(150);
  EXPECT_TRUE(text_at(*s, 50, 3, "NONE", 0)) << "in the call-sign field";
  EXPECT_EQ(s->screen().cell(50, 3).fg, 14) << "the field is still untouched (yellow)";
  EXPECT_TRUE(cursor_at(*s, 53, 3, 0));
  s->send("r");
  EXPECT_TRUE(text_at(*s, 50, 3, "R   "));
}

}  // namespace
}  // namespace e2e
