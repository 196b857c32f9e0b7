// A log file can set the call sign string, and the call sign names the file of the next save: whatever a
// loaded string holds, the whole program saves inside the current directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "console/headless.h"
#include "console/keys.h"
#include "fuzz/tempdir.h"
#include "logbook/log.h"
#include "logbook/startup.h"

namespace {

// A log file of one plain line whose call sign string carries `value` from index 16 on; member 1 and the
// entry pass the entry check, so the editor opens on it.
std::string log_file(const std::string& value) {
  std::string rec(3 * 166, '\0');
  rec.replace(0, 11, "IVANOV PETR");
  rec.replace(80, 8, "12.05.80");
  std::string call = con::cp866("Позывной      - ").c_str() + value;
  return rec + call + "\r\n" + con::cp866("Заявлено очков - 100").c_str() + "\r\n" +
         con::cp866("Номер позиции   - 5 ").c_str() + "\r\n" + "001 1200 UA3A 599001 001001\r\n";
}

class RobustPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = keyfuzz::enter_temp_dir("logbook-robust-paths", false);
    ASSERT_FALSE(top_.empty());
    ASSERT_EQ(mkdir("work", 0755), 0);
    ASSERT_EQ(chdir("work"), 0);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(top_, ec);
  }
  std::string top_;
};

TEST_F(RobustPaths, ACallSignStringFromAFileNeverSavesOutsideTheDirectory) {
  const std::string values[] = {"../x",    "/etc",        "..",  std::string("a/\0b", 4),
                                "\x1b[2J", "\xe0\xa0.\\", "~/.."};
  for (const std::string& value : values) {
    keyfuzz::empty_dir();
    { std::ofstream("RK3A.log", std::ios::binary) << log_file(value); }
    con::HeadlessDriver kb;
    // Заявка, the call sign RK3A (which loads its file and opens the editor), F2, F10.
    kb.keys({con::kRight, con::kRight, con::kEnter});
    kb.text("RK3A");
    kb.keys({con::kEnter, con::kF2, con::kF10});
    static char name[] = "logbook";
    static char* argv[] = {name, nullptr};
    con::run_headless([] { logbook::logbook_main(1, argv); });
    EXPECT_EQ(logbook::g_log.count, 1) << "the file was not loaded";

    // Saved beside the loaded file under a plain name: letters, digits, blanks and "_" before ".log".
    std::vector<std::string> saved;
    for (const std::string& f : keyfuzz::list_dir())
      if (f != "RK3A.log") saved.push_back(f);
    ASSERT_EQ(saved.size(), 1u) << "value " << value;
    const std::string& f = saved[0];
    EXPECT_EQ(f.size(), 8u) << f;
    EXPECT_EQ(f.substr(4), ".log") << f;
    for (char ch : f.substr(0, 4))
      EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                  ch == ' ' || ch == '_')
          << f;
    ASSERT_EQ(chdir(".."), 0);
    EXPECT_EQ(keyfuzz::list_dir(), std::vector<std::string>{"work"})
        << "a file was saved above the directory";
    ASSERT_EQ(chdir("work"), 0);
  }
}

}  // namespace
