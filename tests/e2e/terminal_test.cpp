// The program and its terminal: resizes, signals from outside, and Ctrl+C typed as a key.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

using namespace keys;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Resizes the terminal and lets the program finish redrawing, so that what is checked next is its answer.
void resize(Session& s, int cols, int rows) {
  size_t before = s.output().size();
  s.resize(cols, rows);
  s.wait_until([&] { return s.output().size() > before; }, 1000);
  s.settle(50);
}

class Terminal : public ProgramTest {};

TEST_F(Terminal, ResizesKeepTheScreenAtTopLeftAndExplainATooSmallTerminal) {
  Session* s = start();
  ASSERT_TRUE(s);
  ASSERT_TRUE(shows(*s, menu_screen({})));

  resize(*s, 100, 30);
  EXPECT_TRUE(shows(*s, menu_screen({}))) << "at 100x30 the 80x25 screen stays at the top left";

  resize(*s, 60, 20);
  auto notice = [&] {
    std::string t = lower(s->screen().text());
    return t.find("small") != std::string::npos && t.find("80") != std::string::npos &&
           t.find("25") != std::string::npos;
  };
  EXPECT_TRUE(s->wait_until(notice))
      << "at 60x20 a notice says the terminal is too small and that it needs 80x25";

  resize(*s, 80, 25);
  EXPECT_TRUE(shows(*s, menu_screen({}))) << "back at 80x25 the screen is whole again";
  s->send(kRight);
  EXPECT_TRUE(shows(*s, menu_screen({.bar = 2, .open = 1}))) << "and the program goes on";
}

class Signals : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(Signals, FromOutsideEndTheProgramWithTheTerminalPutBack) {
  const int sig = GetParam();
  Session* s = start();
  ASSERT_TRUE(s);
  ASSERT_TRUE(shows(*s, menu_screen({})));
  ASSERT_TRUE(s->screen().altscreen());
  ASSERT_EQ(s->termios_now().c_lflag & ICANON, 0u) << "the program runs the terminal in raw mode";

  s->signal(sig);
  auto st = s->wait_exit();
  ASSERT_TRUE(st) << "the program did not end on signal " << sig;
  EXPECT_TRUE((WIFEXITED(*st)) || (WIFSIGNALED(*st) && WTERMSIG(*st) == sig)) << describe_status(st);
  EXPECT_TRUE(terminal_put_back(*s));
  std::printf("signal %d: %s\n", sig, describe_status(st).c_str());
}

INSTANTIATE_TEST_SUITE_P(TermHupInt, Signals, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(Terminal, CtrlCTypedIsAKeyNotASignal) {
  Session* s = start();
  ASSERT_TRUE(s);
  ASSERT_TRUE(shows(*s, menu_screen({})));
  for (auto key : {kCtrlC, std::string_view("\x1c"), std::string_view("\x1a")}) {  // also Ctrl+\ and Ctrl+Z
    s->send(key);
    s->settle(150);
    ASSERT_TRUE(s->running()) << "after byte " << static_cast<int>(key[0]) << ": "
                              << describe_status(s->status());
  }
  EXPECT_TRUE(shows(*s, menu_screen({}), 1, 1, 80, 25, 0)) << "the menus ignore those keys";
  s->send(kRight);
  EXPECT_TRUE(shows(*s, menu_screen({.bar = 2, .open = 1})));
}

}  // namespace
}  // namespace e2e
