// The command line: --help and --version answer on standard output without touching the screen, an unknown
// option and a key that does not fit are refused before the screen is touched (the key without showing
// it), and "--" ends the options.
#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

using namespace keys;

class CommandLine : public ProgramTest {};

TEST_F(CommandLine, HelpAndVersionPrintAndExitWithoutTouchingTheScreen) {
  struct Case {
    const char* arg;
    std::string must_contain;
  } const cases[] = {{"--help", "LOGBOOK_KEY"}, {"--version", LOGBOOK_VERSION}};
  for (const auto& c : cases) {
    Options o = program_options();
    o.args = {c.arg};
    Session* s = start(o);
    ASSERT_TRUE(s);
    auto st = s->wait_exit();
    EXPECT_TRUE(exited_with(st, 0)) << c.arg << ": " << describe_status(st);
    EXPECT_NE(s->output().find(c.must_contain), std::string::npos) << c.arg << " printed:\n" << s->output();
    EXPECT_EQ(s->output().find('\x1b'), std::string::npos) << c.arg << " sent control sequences";
    EXPECT_FALSE(s->screen().altscreen_entered()) << c.arg;
    EXPECT_TRUE(s->err_output().empty()) << c.arg << ": " << s->err_output();
  }
}

TEST_F(CommandLine, KeyLongerThan31CharactersIsRefusedWithStatus2) {
  const std::string k31(31, 'Q'), k32(32, 'W');
  struct Case {
    std::vector<std::string> args;
    std::string env_key;  // LOGBOOK_KEY, when not empty
    bool runs;
  } const cases[] = {{{k31}, "", true}, {{k32}, "", false}, {{}, k32, false}};
  for (const auto& c : cases) {
    Options o = program_options();
    o.args = c.args;
    if (!c.env_key.empty()) o.env = {{"LOGBOOK_KEY", c.env_key}};
    Session* s = start(o);
    ASSERT_TRUE(s);
    std::string what = (c.args.empty() ? "no argument" : std::to_string(c.args[0].size()) + " characters") +
                       (c.env_key.empty() ? "" : ", LOGBOOK_KEY of " + std::to_string(c.env_key.size()));
    if (c.runs) {
      EXPECT_TRUE(shows(*s, menu_screen({}))) << what;
      s->stop();
      continue;
    }
    auto st = s->wait_exit();
    EXPECT_TRUE(exited_with(st, 2)) << what << ": " << describe_status(st);
    EXPECT_FALSE(s->err_output().empty()) << what << ": no message on standard error";
    EXPECT_EQ(s->err_output().find(k32), std::string::npos)
        << "the message shows the key: " << s->err_output();
    EXPECT_EQ(s->output().find('\x1b'), std::string::npos) << what << ": the screen was touched";
  }
}

TEST_F(CommandLine, UnknownOptionsAreRefusedWithStatus2AndDoubleDashEndsTheOptions) {
  struct Case {
    std::vector<std::string> args;
    int status;  // -1: the program runs and shows its menus
    std::string err;
  } const cases[] = {
      {{"-v"}, 2, "logbook: unknown option -v (see --help)\n"},
      {{"--verison"}, 2, "logbook: unknown option --verison (see --help)\n"},
      {{"-"}, 2, "logbook: unknown option - (see --help)\n"},
      {{"--help=all"}, 2, "logbook: unknown option --help=all (see --help)\n"},
      {{"ABCDEFGH", "-x"}, 2, "logbook: unknown option -x (see --help)\n"},    // behind the key too
      {{"-x", "--help"}, 2, "logbook: unknown option -x (see --help)\n"},      // the first one decides
      {{"-\x1b]0;t\a"}, 2, "logbook: unknown option -?]0;t? (see --help)\n"},  // nothing acts on a terminal
      {{"--", "-v"}, 2, ""},  // taken as the key, and refused as one (a "-" would scramble into 0x1A)
      {{"--", "ABCDEFGH"}, -1, ""},
      {{"--"}, -1, ""},
  };
  for (const auto& c : cases) {
    Options o = program_options();
    o.args = c.args;
    Session* s = start(o);
    ASSERT_TRUE(s);
    std::string what;
    for (const std::string& a : c.args) what += " " + a;
    if (c.status < 0) {
      EXPECT_TRUE(shows(*s, menu_screen({}))) << what;
      s->stop();
      continue;
    }
    auto st = s->wait_exit();
    EXPECT_TRUE(exited_with(st, c.status)) << what << ": " << describe_status(st);
    if (c.err.empty()) {
      EXPECT_NE(s->err_output().find("the scramble key given as the first argument cannot be used"),
                std::string::npos)
          << what << ": " << s->err_output();
    } else {
      EXPECT_EQ(s->err_output(), c.err) << what;
    }
    EXPECT_TRUE(s->output().empty()) << what << " wrote to the terminal: " << s->output();
    EXPECT_FALSE(s->screen().altscreen_entered()) << what;
  }
}

// What a start-up message quotes from the environment reaches the terminal written out, never raw.
TEST_F(CommandLine, AStartUpMessageShowsTheTerminalTypeWrittenOut) {
  Options o = program_options();
  o.term = "\x1b]0;pwned\x07\x1b[2J\xff";
  Session* s = start(o);
  ASSERT_TRUE(s);
  EXPECT_TRUE(exited_with(s->wait_exit(), 1));
  const std::string err = s->err_output();
  EXPECT_NE(err.find("'\\x1b]0;pwned\\x07\\x1b[2J\\xff'"), std::string::npos) << err;
  for (char raw : {'\x1b', '\x07', '\xff'}) EXPECT_EQ(err.find(raw), std::string::npos) << err;
}

TEST_F(CommandLine, HelpNamesEveryKeyOfTheLogEditorAndItsStatusLine) {
  Options o = program_options();
  o.args = {"--help"};
  Session* s = start(o);
  ASSERT_TRUE(s);
  ASSERT_TRUE(exited_with(s->wait_exit(), 0));
  const std::string& help = s->output();
  for (const char* key : {"F1",        "F2",    "F3",   "F4",    "F5",          "F6",      "Shift+F6",
                          "F10",       "Esc",   "Tab",  "Space", "PgUp",        "PgDn",    "Ctrl+Up",
                          "Ctrl+Down", "Enter", "ZEBU", "DUPn",  "status line", "Y (or Д)"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
}

}  // namespace
}  // namespace e2e
