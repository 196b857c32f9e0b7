// A report file made by logbook-report import loads in the program as the team's own: the editor holds the
// imported lines and entry, and a save writes the very bytes the import wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "console/headless.h"
#include "fuzz/tempdir.h"
#include "logbook/entry.h"
#include "logbook/log.h"
#include "logbook/log_file.h"
#include "logbook/logname.h"
#include "logbook/scramble_key.h"
#include "logbook/startup.h"
#include "logbook/team.h"
#include "logfile/codec.h"
#include "logfile/key.h"
#include "report/import/import_log.h"

namespace {

using namespace logbook;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ImportLoad, TheImportedFileLoadsAndSavesBackByteForByte) {
  const std::string dir = keyfuzz::enter_temp_dir("logbook-import-load", false);
  ASSERT_FALSE(dir.empty());
  con::HeadlessDriver kb;  // a notice would wait for a key; none is expected
  for (const char* fixture : {"rk3a-by-hand.cbr", "rk3a-by-hand.adi"}) {
    SCOPED_TRACE(fixture);
    report::import::Imported im = report::import::import_log(
        read_all(std::string(LOGBOOK_SOURCE_DIR "/tests/fixtures/import/") + fixture), std::nullopt,
        report::import::Refused::fail);
    ASSERT_EQ(im.error, "");
    const std::string bytes = logfile::encode(im.report, logfile::key_of(logfile::kBuiltinKey)).bytes;
    { std::ofstream("RK3A.log", std::ios::binary) << bytes; }

    reset_run_state();
    ASSERT_TRUE(allocate_run_data());
    std::string err;
    ASSERT_TRUE(choose_key(nullptr, &err)) << err;
    std::memcpy(g_entry.call + kCallValue, "RK3A", 4);
    ASSERT_EQ(loadlog(), LoadResult::loaded);
    ASSERT_EQ(g_log.count, static_cast<int>(im.report.lines.size()));
    for (int i = 0; i < g_log.count; ++i)
      EXPECT_EQ(std::string(g_log.lines[i]->s, kLineLen), std::string(im.report.lines[i].view()));
    EXPECT_EQ(std::string(g_entry.call), im.report.call);
    EXPECT_EQ(std::string(g_entry.points), im.report.rezult);
    EXPECT_EQ(0, std::memcmp(g_team.members[0], &im.report.members[0], sizeof(member_rec)));

    unlink("RK3A.log");
    g_log.unsaved = 1;
    ASSERT_TRUE(savelog().saved());
    EXPECT_EQ(read_all("RK3A.log"), bytes);
    unlink("RK3A.log");
    free_run_data();
  }
  keyfuzz::empty_dir();
  rmdir(dir.c_str());
}

}  // namespace
