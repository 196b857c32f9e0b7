// The terminal put back however the program ends abnormally: SIGTERM, SIGHUP, SIGINT and SIGSEGV sent from
// outside, and a real segmentation fault inside the program (made by pointing its next instruction at
// address 0 through ptrace, so that the release binary needs no crash switch), while a pull-down, the
// participant form or the log editor is open, leave the alternate screen, show the cursor and hand back
// the terminal modes as they were before the start.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <tuple>

#include "tests/e2e/robust_files.h"

namespace {

using namespace e2e;
using namespace e2e::keys;

enum class Open { kPullDown, kForm, kEditor };
constexpr int kRealFault = 0;  // in place of a signal number: a fault of the program's own

// Stops the program wherever it is (waiting for a key, mostly), makes its next instruction a jump to
// address 0 and lets it go on: the processor raises SIGSEGV in it, as for a null pointer call.
::testing::AssertionResult make_it_fault(pid_t pid) {
#if defined(__x86_64__)
  if (ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0 ||
      ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0)
    return ::testing::AssertionFailure() << "cannot trace the program: " << std::strerror(errno);
  int st = 0;
  if (waitpid(pid, &st, __WALL) != pid) return ::testing::AssertionFailure() << "the program did not stop";
  user_regs_struct regs{};
  ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
  regs.rip = 0;
  regs.orig_rax = static_cast<unsigned long long>(-1);  // no restart of the system call it was in
  if (ptrace(PTRACE_SETREGS, pid, nullptr, &regs) != 0 || ptrace(PTRACE_DETACH, pid, nullptr, nullptr) != 0)
    return ::testing::AssertionFailure() << "cannot change the program: " << std::strerror(errno);
  return ::testing::AssertionSuccess();
#else
  (void)pid;
  return ::testing::AssertionFailure() << "a fault is made only on x86-64";
#endif
}

class Restore : public ProgramTest, public ::testing::WithParamInterface<std::tuple<int, Open>> {};

TEST_P(Restore, TerminalPutBackWhenEndedFromOutside) {
  const auto [sig, open] = GetParam();
  Options o = program_options();
  char tmpl[] = "/tmp/logbook-restore-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  o.dir = tmpl;
  robust::LogFile log;
  log.lines = robust::ordinary_lines(20);
  robust::write_file(o.dir + "/RK3A.log", log.bytes());
  Session* s = start(o);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->wait_until([&] { return s->screen().row_text(3, 16, 24) == "Open - F3"; }));
  switch (open) {
    case Open::kPullDown:  // Заявка
      s->send_each({kRight, kRight});
      ASSERT_TRUE(s->wait_until([&] { return s->screen().row_text(3, 50, 53) == "NONE"; }));
      break;
    case Open::kForm:  // member 1's data, its first field being edited
      s->send_each({kRight, kEnter});
      ASSERT_TRUE(text_at(*s, 8, 10, " Ф И О :"));
      break;
    case Open::kEditor:
      ASSERT_TRUE(robust::open_editor(*s));
      s->send_each({"1", "2"});  // something keyed, so the hook has a log to keep
      break;
  }
  ASSERT_TRUE(s->screen().altscreen());

  if (sig == kRealFault) {
    ASSERT_TRUE(make_it_fault(s->pid()));
  } else {
    s->signal(sig);
  }
  auto st = s->wait_exit();
  ASSERT_TRUE(st) << "the program did not end on signal " << sig;
  // A sanitizer build reports the fault and exits; a plain one dies of the signal.
  const int expected = sig == kRealFault ? SIGSEGV : sig;
  EXPECT_TRUE(WIFEXITED(*st) || (WIFSIGNALED(*st) && WTERMSIG(*st) == expected)) << describe_status(st);
  if (sig == kRealFault) {
    EXPECT_TRUE((WIFSIGNALED(*st) && WTERMSIG(*st) == SIGSEGV) ||
                s->err_output().find("SEGV") != std::string::npos)
        << "no segmentation fault: " << describe_status(st) << "\n"
        << s->err_output();
  }
  EXPECT_TRUE(terminal_put_back(*s)) << describe_status(st);
  s->stop();
  robust::remove_dir(tmpl);
}

std::string name_of(const ::testing::TestParamInfo<std::tuple<int, Open>>& info) {
  static const char* const where[] = {"PullDown", "Form", "Editor"};
  const int sig = std::get<0>(info.param);
  return std::string(sig == kRealFault ? "Fault" : sigabbrev_np(sig)) + "_" +
         where[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Signals, Restore,
                         ::testing::Combine(::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGSEGV, kRealFault),
                                            ::testing::Values(Open::kPullDown, Open::kForm, Open::kEditor)),
                         name_of);

}  // namespace
