// The terminal put back however the program is ended from outside: SIGTERM, SIGHUP, SIGINT and SIGSEGV
// (the fatal-signal path) while a pull-down, the participant form or the log editor is open leave the
// alternate screen, show the cursor and hand back the terminal modes as they were before the start.
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <tuple>

#include "tests/e2e/robust_files.h"

namespace {

using namespace e2e;
using namespace e2e::keys;

enum class Open { kPullDown, kForm, kEditor };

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

  s->signal(sig);
  auto st = s->wait_exit();
  ASSERT_TRUE(st) << "the program did not end on signal " << sig;
  EXPECT_TRUE(WIFEXITED(*st) || (WIFSIGNALED(*st) && WTERMSIG(*st) == sig)) << describe_status(st);
  EXPECT_TRUE(terminal_put_back(*s));
  s->stop();
  std::string cmd = std::string("rm -rf '") + tmpl + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

std::string name_of(const ::testing::TestParamInfo<std::tuple<int, Open>>& info) {
  static const char* const where[] = {"PullDown", "Form", "Editor"};
  return std::string(sigabbrev_np(std::get<0>(info.param))) + "_" +
         where[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Signals, Restore,
                         ::testing::Combine(::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGSEGV),
                                            ::testing::Values(Open::kPullDown, Open::kForm, Open::kEditor)),
                         name_of);

}  // namespace
