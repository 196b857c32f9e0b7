// The log file's name from the call sign, and the file a load finds for it.
#include "tests/unit/logbook_file_fixture.h"

namespace logbook_file_test {
namespace {

TEST(LogName, FourCharactersOfTheCallSignThatStayInTheDirectory) {
  struct Case {
    std::string value;
    const char* name;
  } cases[] = {
      {"NONE", "NONE.log"},
      {"RK3A", "RK3A.log"},
      {"RK3 ", "RK3.log"},  // trailing blanks are no part of the name
      {"R3  ", "R3.log"},
      {"R 3A", "R 3A.log"},
      {"    ", "    .log"},  // a call sign of blanks only keeps them: never ".log"
      {"rk3a", "rk3a.log"},
      {"../a", "___a.log"},
      {"a/b.", "a_b_.log"},
      {std::string("AB\0C", 4), "AB_C.log"},
      {"\x01\x1A\n\r", "____.log"},
      {"\x8F\xA0\xFF"
       "A",
       "___A.log"},  // control bytes, CP866 letters
  };
  for (const Case& c : cases) {
    char call[40] = {};
    std::memset(call, ' ', 16);
    std::memcpy(call + 16, c.value.data(), 4);
    EXPECT_EQ(log_name(call), c.name) << testing::PrintToString(c.value);
  }
}

using LogFind = LogFileTest;

TEST_F(LogFind, TheExactNameFirstThenOneThatDiffersOnlyInCase) {
  EXPECT_EQ(find_log_file("RK3A.log"), "");
  std::filesystem::create_directory("rk3a.LOG");  // a directory is no log file
  write_bytes("RK3B.log", "");
  EXPECT_EQ(find_log_file("RK3A.log"), "");
  write_bytes("rk3A.Log", "");
  write_bytes("RK3A.LOG", "");
  EXPECT_EQ(find_log_file("RK3A.log"), "RK3A.LOG");  // of several, the first in byte order
  write_bytes("RK3A.log", "");
  EXPECT_EQ(find_log_file("RK3A.log"), "RK3A.log");
}

TEST_F(LogFind, ASaveGoesBackToTheFileTheSameNameWasLoadedFrom) {
  EXPECT_EQ(save_name("RK3A.log"), "RK3A.log");
  remember_loaded("RK3A.log", "RK3A.LOG");
  EXPECT_EQ(save_name("RK3A.log"), "RK3A.LOG");
  EXPECT_EQ(save_name("UA9X.log"), "UA9X.log");
}

}  // namespace
}  // namespace logbook_file_test
