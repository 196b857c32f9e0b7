// The terminal driver on a pseudo-terminal: taking and putting back the terminal, keys, resizes, and
// every way the process can end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "console/conio.h"
#include "console/hangup_hook.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/term_signals.h"
#include "console/terminal_driver.h"

namespace {

using con::u16;

struct Pty {
  int master = -1, slave = -1;
  explicit Pty(int cols = 80, int rows = 25) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    resize(cols, rows);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  void resize(int cols, int rows) const {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &ws);
  }
  void type(std::string_view bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // What the program wrote, once nothing more comes for quiet_ms.
  std::string drain(int quiet_ms = 20) const {
    std::string out;
    char buf[4096];
    pollfd pf{master, POLLIN, 0};
    while (poll(&pf, 1, quiet_ms) > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  termios modes() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
};

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

std::unique_ptr<con::TerminalDriver> start_on(const Pty& p, std::string* error = nullptr,
                                              const char* term = "xterm-256color") {
  con::TerminalConfig cfg;
  cfg.in_fd = cfg.out_fd = p.slave;
  cfg.term = term;
  std::string ignored;
  return con::TerminalDriver::start(cfg, error ? error : &ignored);
}

void hook_says_so() {
  const char msg[] = "hangup hook ran\n";
  ssize_t r = write(2, msg, sizeof msg - 1);
  (void)r;
}

TEST(TerminalDriver, TakesTheTerminalRawAndPutsItBackAsItWas) {
  Pty p;
  termios before = p.modes();
  auto d = start_on(p);
  ASSERT_TRUE(d);
  EXPECT_EQ(con::driver(), d.get());
  termios raw = p.modes();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | BRKINT), 0u);
  EXPECT_EQ(p.drain().rfind("\x1b[?1049h", 0), 0u) << "the alternate screen first";

  d.reset();
  EXPECT_EQ(con::driver(), nullptr);
  EXPECT_TRUE(same_modes(p.modes(), before));
  std::string back = p.drain();
  EXPECT_NE(back.find("\x1b[?25h"), std::string::npos) << "cursor shown";
  EXPECT_NE(back.find("\x1b[?1049l"), std::string::npos) << "alternate screen left";
}

TEST(TerminalDriver, ReadKeyShowsTheScreenThenDeliversTypedKeysAsPcKeyCodes) {
  Pty p;
  auto d = start_on(p);
  ASSERT_TRUE(d);
  p.drain();
  con::cputs("Hello");
  p.type("\x1b[A\x1bOP\xd0\x94\x03\x1b[1;2Aq\r");
  EXPECT_EQ(d->read_key(), con::kUp);
  EXPECT_NE(p.drain().find("Hello"), std::string::npos) << "the screen went out before the key was read";
  for (u16 want : {con::kF1, u16(0x2684), u16(0x2E03), u16(0x1071), con::kEnter})
    EXPECT_EQ(d->read_key(), want);

  EXPECT_FALSE(d->key_waiting());
  p.type("z");
  p.drain(5);
  EXPECT_TRUE(d->key_waiting());
  EXPECT_EQ(d->read_key(), 0x2C7A);

  p.type("\x1b");  // a lone Esc: delivered once the delay has passed, not held for the next key
  EXPECT_EQ(d->read_key(), con::kEsc);
}

// Shift+F6 is kf18 where the shifted function keys count twelve to a modifier (xterm, whose kf16 is
// Shift+F4) and kf16 where they count ten (the Linux console, whose kf14 is Shift+F4); xterm's own form is
// known everywhere. What is no key of the program's is swallowed whole.
TEST(TerminalDriver, ShiftF6ByTheTerminalsNumberingOfItsFunctionKeys) {
  struct Case {
    const char* term;
    const char* typed;  // Shift+F6, Shift+F4, xterm's Shift+F6, then q
  } cases[] = {
      {"xterm-256color", "\x1b[17;2~\x1b[1;2S\x1b[17;2~q"},
      {"linux", "\x1b[29~\x1b[26~\x1b[17;2~q"},
  };
  // Every key the bytes make, read while keys are waiting, so that a missing key never blocks the test.
  auto keys_of = [](const Pty& p, con::TerminalDriver& d, std::string_view bytes) {
    p.type(bytes);
    p.drain(5);
    std::vector<u16> got;
    while (d.key_waiting()) got.push_back(d.read_key());
    return got;
  };
  for (const Case& c : cases) {
    Pty p;
    std::string error;
    auto d = start_on(p, &error, c.term);
    ASSERT_TRUE(d) << c.term << ": " << error;
    EXPECT_EQ(keys_of(p, *d, c.typed), (std::vector<u16>{con::kShiftF6, con::kShiftF6, 0x1071})) << c.term;
    if (std::string(c.term) == "xterm-256color") {  // F16 of the Linux numbering is no key on xterm
      EXPECT_EQ(keys_of(p, *d, "\x1b[29~q"), std::vector<u16>{0x1071});
    }
  }
}

TEST(TerminalDriver, TheBellGoesOutOnceAfterTheScreenItBelongsTo) {
  Pty p;
  auto d = start_on(p);
  ASSERT_TRUE(d);
  p.drain();
  con::cputs("Dupe");
  con::bell();
  EXPECT_EQ(p.drain(5), "") << "nothing is sent before the program waits for a key";
  p.type("q");
  EXPECT_EQ(d->read_key(), u16(0x1071));
  std::string out = p.drain();
  ASSERT_NE(out.find("Dupe"), std::string::npos);
  EXPECT_EQ(out.find('\a'), out.size() - 1) << "terminfo's bel, last";
  con::cputs("!");
  p.type("q");
  EXPECT_EQ(d->read_key(), u16(0x1071));
  out = p.drain();
  EXPECT_NE(out.find('!'), std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos) << "rung once";
}

TEST(TerminalDriver, TooSmallShowsANoticeIgnoresKeysAndRedrawsAllWhenLargeEnough) {
  Pty p;
  auto d = start_on(p);
  ASSERT_TRUE(d);
  con::cputs("Menu");
  d->show();
  p.drain();

  p.resize(60, 20);
  raise(SIGWINCH);  // what the kernel sends the terminal's foreground processes
  p.type("a");
  p.drain(5);
  EXPECT_FALSE(d->key_waiting()) << "a key typed while the program cannot be seen does nothing";
  d->show();
  std::string notice = p.drain();
  EXPECT_NE(notice.find("too small: 60x20"), std::string::npos) << notice;
  EXPECT_NE(notice.find("Make the window at least 80x25, or press F10 to"), std::string::npos) << notice;

  p.resize(100, 30);
  raise(SIGWINCH);
  p.type("b");
  p.drain(5);
  EXPECT_TRUE(d->key_waiting());
  d->show();
  EXPECT_EQ(d->read_key(), 0x3062);
  std::string again = p.drain();
  EXPECT_NE(again.find("\x1b[H\x1b[2J"), std::string::npos) << "cleared";
  EXPECT_NE(again.find("Menu"), std::string::npos) << "and drawn again whole";
}

TEST(TerminalDriver, StartRefusesWhatIsNoUsableTerminalAndLeavesNothingBehind) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  con::TerminalConfig not_tty;
  not_tty.in_fd = fds[0];
  not_tty.out_fd = fds[1];
  not_tty.term = "xterm";
  std::string error;
  EXPECT_FALSE(con::TerminalDriver::start(not_tty, &error));
  EXPECT_NE(error.find("terminal"), std::string::npos) << error;
  close(fds[0]);
  close(fds[1]);

  Pty p;
  struct Case {
    const char* term;
    const char* says;
  } cases[] = {{"no-such-terminal-type", "unknown terminal type"}, {"dumb", "cannot position the cursor"}};
  for (const Case& c : cases) {
    con::TerminalConfig cfg;
    cfg.in_fd = cfg.out_fd = p.slave;
    cfg.term = c.term;
    error.clear();
    EXPECT_FALSE(con::TerminalDriver::start(cfg, &error)) << c.term;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  EXPECT_EQ(con::driver(), nullptr);
  EXPECT_EQ(p.drain(5), "") << "nothing was written to the terminal";

  auto d = start_on(p);
  ASSERT_TRUE(d) << "a later start still works";
  Pty q;
  error.clear();
  EXPECT_FALSE(start_on(q, &error)) << "one terminal at a time";
  EXPECT_NE(error.find("already in use"), std::string::npos) << error;
}

TEST(TerminalDriver, EscDelayComesFromTheEnvironmentWhenItIsANumber) {
  struct Case {
    const char* value;
    int ms;
  } cases[] = {{nullptr, 25}, {"", 25}, {"abc", 25},  {"-1", 25},
               {"10x", 25},   {"0", 0}, {"100", 100}, {"99999999", 60000}};
  for (const Case& c : cases)
    EXPECT_EQ(con::escdelay_from_env(c.value, 25), c.ms) << (c.value ? c.value : "(unset)");
  setenv("ESCDELAY", "7", 1);
  Pty p;
  auto d = start_on(p);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->escdelay_ms(), 7);
  unsetenv("ESCDELAY");
}

// NO_COLOR set and not empty: the screen goes out as to a terminal without colours (bright as bold, a light
// background as reverse video), whatever the terminal type offers.
TEST(TerminalDriver, NoColorSetAndNotEmptyDrawsWithoutColours) {
  struct Case {
    const char* value;
    bool mono;
  } cases[] = {{nullptr, false}, {"", false}, {"1", true}, {"0", true}, {"yes please", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(con::no_color(c.value), c.mono) << (c.value ? c.value : "(unset)");
    if (c.value)
      setenv("NO_COLOR", c.value, 1);
    else
      unsetenv("NO_COLOR");
    Pty p;
    auto d = start_on(p);
    ASSERT_TRUE(d);
    con::textattr(0x3F);  // white on cyan
    con::gotoxy(1, 1);
    con::cputs("Menu");
    d->show();
    const std::string out = p.drain();
    EXPECT_NE(out.find("Menu"), std::string::npos);
    const bool colours = out.find("\x1b[46m") != std::string::npos || out.find(";46m") != std::string::npos ||
                         out.find("\x1b[46;") != std::string::npos || out.find(";46;") != std::string::npos;
    EXPECT_EQ(colours, !c.mono) << (c.value ? c.value : "(unset)");
    if (c.mono) {
      EXPECT_NE(out.find("\x1b[1;7mMenu"), std::string::npos)
          << "bright as bold, the light background as reverse";
    }
  }
  unsetenv("NO_COLOR");
}

// At the notice of a terminal too small F10 and Ctrl+C leave: the hook keeps what is unsaved, the terminal
// is put back, exit status 0. Other keys do nothing there.
TEST(TerminalDriverDeathTest, F10AndCtrlCAtTheTooSmallNoticeLeaveWithStatus0) {
  for (const char* key : {"\x1b[21~", "\x03"}) {
    EXPECT_EXIT(
        {
          Pty p(80, 24);
          auto d = start_on(p);
          con::set_hangup_hook(hook_says_so);
          d->show();
          p.type("q\x1b[1;2Pa\r");
          p.drain();
          if (d->key_waiting()) std::exit(9);
          p.type(key);
          d->read_key();
          std::exit(8);  // not reached when the key leaves
        },
        ::testing::ExitedWithCode(0), "hangup hook ran")
        << (key[0] == 3 ? "Ctrl+C" : "F10");
  }
}

// Ends that run the hangup hook: the terminal went away, or a signal from outside told the program to end.
TEST(TerminalDriverDeathTest, HangupEndOfInputAndSignalsToEndRunTheHookAndExitWith128PlusTheSignal) {
  EXPECT_EXIT(
      {
        Pty p;
        auto d = start_on(p);
        con::set_hangup_hook(hook_says_so);
        close(p.master);
        p.master = -1;
        d->read_key();
      },
      ::testing::ExitedWithCode(128 + SIGHUP), "hangup hook ran");
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_EXIT(
        {
          Pty p;
          auto d = start_on(p);
          con::set_hangup_hook(hook_says_so);
          raise(sig);
          d->read_key();
        },
        ::testing::ExitedWithCode(128 + sig), "hangup hook ran")
        << "signal " << sig;
  }
}

// Every other way out puts the terminal back too: the driver's own exit, exit() from anywhere, an abort
// and a signal whose default action ends the process.
TEST(TerminalDriverDeathTest, EveryOtherWayOutPutsTheTerminalBack) {
  for (int way = 0; way < 4; ++way) {
    Pty p;
    termios before = p.modes();
    auto body = [&] {
      auto d = start_on(p);
      if (way == 0) d->end_process(3);
      if (way == 1) std::exit(4);
      if (way == 2) std::abort();
      raise(SIGUSR1);
    };
    if (way == 0) {
      EXPECT_EXIT(body(), ::testing::ExitedWithCode(3), "");
    } else if (way == 1) {
      EXPECT_EXIT(body(), ::testing::ExitedWithCode(4), "");
    } else if (way == 2) {
      EXPECT_EXIT(body(), ::testing::KilledBySignal(SIGABRT), "");
    } else {
      EXPECT_EXIT(body(), ::testing::KilledBySignal(SIGUSR1), "");
    }
    EXPECT_TRUE(same_modes(p.modes(), before)) << "way " << way;
    std::string out = p.drain();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos) << "way " << way << ": the terminal was taken";
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << "way " << way << ": and put back";
  }
}

bool ignored(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
}

// Signals that were ignored when the program started (nohup, `trap '' USR1`) pass it by: the terminal
// stays taken and the program goes on; the others still get their handlers.
TEST(TerminalDriverDeathTest, SignalsIgnoredAtTheStartStayIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGUSR1, SIG_IGN);
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
        Pty p;
        termios before = p.modes();
        auto d = start_on(p);
        int fails = 0;
        if (!ignored(SIGUSR1) || !ignored(SIGTERM) || !ignored(SIGHUP)) fails |= 1;
        if (ignored(SIGUSR2) || ignored(SIGINT)) fails |= 2;
        raise(SIGUSR1);
        raise(SIGTERM);
        raise(SIGHUP);
        if (con::termsig::take() != 0) fails |= 4;                            // nothing noted
        if (same_modes(p.modes(), before)) fails |= 8;                        // still raw
        if (p.drain().find("\x1b[?1049l") != std::string::npos) fails |= 16;  // not put back
        d.reset();
        if (!ignored(SIGUSR1) || !ignored(SIGTERM) || !ignored(SIGHUP)) fails |= 32;
        std::exit(fails);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
