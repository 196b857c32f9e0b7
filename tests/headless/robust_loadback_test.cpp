// Damaged log files that the loader still reads: every line it gives keeps its 27 characters, and a save
// followed by a load gives back the same records, entry strings and lines. The cases are inputs the loader
// fuzzer found.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "console/alloc.h"
#include "console/headless.h"
#include "fuzz/tempdir.h"
#include "logbook/entry.h"
#include "logbook/log.h"
#include "logbook/log_file.h"
#include "logbook/logname.h"
#include "logbook/scramble_key.h"
#include "logbook/startup.h"
#include "logbook/team.h"

namespace {

using namespace logbook;

struct Loaded {
  std::string records, call, rezult, position;
  std::vector<std::string> lines;
  bool operator==(const Loaded&) const = default;
};
void PrintTo(const Loaded& l, std::ostream* os) {
  *os << "{call \"" << l.call << "\", points \"" << l.rezult << "\", position \"" << l.position << "\", "
      << l.lines.size() << " lines";
  for (const std::string& ln : l.lines) *os << "\n  \"" << ln.c_str() << "\"";
  *os << "}";
}

class RobustLoadBack : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = keyfuzz::enter_temp_dir("logbook-robust-loadback", false);
    ASSERT_FALSE(dir_.empty());
    reset_run_state();
    ASSERT_TRUE(allocate_run_data());
    std::string err;
    ASSERT_TRUE(choose_key(nullptr, &err)) << err;
  }
  void TearDown() override {
    free_run_data();
    keyfuzz::empty_dir();
    rmdir(dir_.c_str());
  }
  // A fresh start: no lines, zero records, the initial entry strings (call sign NONE).
  void fresh() {
    allfree(kMaxLines);
    g_log.count = 0;
    g_log.unsaved = 0;
    std::memset(g_team.members[0], 0, sizeof(member_rec));
    std::memset(g_team.members[1], 0, sizeof(member_rec));
    std::memset(g_team.members[2], 0, sizeof(member_rec));
    set_initial_entry();
    remember_loaded("", "");
  }
  Loaded load(const std::string& bytes) {
    fresh();
    keyfuzz::empty_dir();
    { std::ofstream("NONE.log", std::ios::binary) << bytes; }
    EXPECT_EQ(loadlog(), LoadResult::loaded);
    Loaded l;
    for (member_rec* q : {g_team.members[0], g_team.members[1], g_team.members[2]})
      l.records.append(reinterpret_cast<const char*>(q), sizeof(member_rec));
    l.call = g_entry.call;
    l.rezult = g_entry.points;
    l.position = g_entry.position;
    for (int i = 0; i < g_log.count; ++i) l.lines.emplace_back(g_log.lines[i]->s, kLineLen + 1);
    return l;
  }
  // Saves what is loaded and reads the saved file back from a fresh start.
  Loaded save_and_load() {
    unlink("NONE.log");
    EXPECT_TRUE(savelog().saved());
    std::vector<std::string> files = keyfuzz::list_dir();
    EXPECT_EQ(files.size(), 1u);
    std::string bytes;
    if (!files.empty()) {
      std::ifstream in(files[0], std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    return load(bytes);
  }

  std::string dir_;
  con::HeadlessDriver kb;  // a notice would wait for a key; none is expected
};

const std::string kRecords = [] {
  std::string r(3 * 166, '\0');
  r.replace(0, 11, "IVANOV PETR");
  r.replace(80, 8, "12.05.80");
  return r;
}();
const std::string kCall = con::cp866("Позывной      - RK3A ").c_str();
const std::string kRezult = con::cp866("Заявлено очков - 100").c_str();
const std::string kPosition = con::cp866("Номер позиции   - 5 ").c_str();

TEST_F(RobustLoadBack, ANulInALineOfTheFileLeavesA27CharacterLine) {
  const std::string file = kRecords + kCall + "\r\n" + kRezult + "\r\n" + kPosition + "\r\n" +
                           std::string("001 1200 \0A3A 599001 001001\r\n", 29) +
                           std::string("002 1201 UA3A 599002 00100\0\r\n", 29);
  Loaded first = load(file);
  ASSERT_EQ(first.lines.size(), 2u);
  for (const std::string& l : first.lines) EXPECT_EQ(std::strlen(l.c_str()), 27u) << l;
  EXPECT_EQ(first.lines[0].substr(0, 27),
            "001 1200  A3A 599001 001001");  // the NUL shows as what it is: nothing
  EXPECT_EQ(save_and_load(), first);
}

TEST_F(RobustLoadBack, EntryLinesLongerThanTheirStringsAreTakenOneLineEach) {
  struct Case {
    const char* what;
    std::string call, rezult, position;
  } cases[] = {
      {"call sign", kCall + std::string(30, 'X'), kRezult, kPosition},
      {"claimed points", kCall, kRezult + std::string(20, 'Y'), kPosition},
      {"position", kCall, kRezult, kPosition + std::string(10, 'Z')},
  };
  for (const Case& c : cases) {
    const std::string file = kRecords + c.call + "\r\n" + c.rezult + "\r\n" + c.position + "\r\n" +
                             "001 1200 UA3A 599001 001001\r\n";
    Loaded first = load(file);
    EXPECT_EQ(first.lines.size(), 1u) << c.what << ": the rest of its line was taken for a log line";
    EXPECT_EQ(first.rezult.substr(0, 17), kRezult.substr(0, 17)) << c.what;
    EXPECT_EQ(first.position.substr(0, 18), kPosition.substr(0, 18)) << c.what;
    EXPECT_EQ(save_and_load(), first) << c.what;
  }
}

}  // namespace
