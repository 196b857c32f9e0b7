// Random and weighted keys over the whole program from start-up, with its invariants checked before every
// key: a bounded, seeded run (the long runs are in fuzz/). A failure names the seed that replays it.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "fuzz/keyfuzz.h"
#include "fuzz/tempdir.h"
#include "logbook/log.h"

namespace {

class RobustKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = keyfuzz::enter_temp_dir("logbook-robust-keys", false);
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    keyfuzz::empty_dir();
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

std::string screen_text() {
  std::string out;
  for (int y = 1; y <= con::kRows; ++y) {
    for (int x = 1; x <= con::kCols; ++x) out += static_cast<char>(con::screen().at(x, y).ch);
    out += '\n';
  }
  return out;
}

// The fuzzer is only worth its keys if its warm-up gets into the editor; this keeps it honest as the
// menus and forms change.
TEST_F(RobustKeys, WarmupOpensTheEditorOnAFreshLog) {
  std::vector<con::u16> keys;
  keyfuzz::add_warmup(keys);
  keyfuzz::Rng rng{7};
  keyfuzz::add_qso(keys, rng);
  bool seen = false;
  {
    con::HeadlessDriver kb;
    for (con::u16 k : keys) kb.key(k);
    kb.on_read = [&](int) { seen = seen || keyfuzz::editor_on_screen(); };
    static char name[] = "logbook";
    static char* argv[] = {name, nullptr};
    con::run_headless([] { logbook::logbook_main(1, argv); });
  }
  EXPECT_TRUE(seen) << screen_text();
  EXPECT_EQ(logbook::g_log.count, 2);  // the first line and the one Enter made
  EXPECT_TRUE(keyfuzz::editor_on_screen()) << screen_text();
}

TEST_F(RobustKeys, SeededSessionsKeepTheInvariants) {
  long keys = 0, in_editor = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    keyfuzz::empty_dir();
    keyfuzz::Outcome out = keyfuzz::run_seeded(seed, 2500);
    keys += out.delivered;
    in_editor += out.in_editor;
    ASSERT_EQ(out.fault, "") << "seed " << seed << ", after " << out.fault_key
                             << " keys; replay with fuzz/keys_driver --seed " << seed
                             << " --sessions 1 --keys 2500\n"
                             << screen_text();
  }
  // The sessions really ran their keys, and a good share of them in the editor, where most faults would be.
  EXPECT_GT(keys, 40 * 2000);
  EXPECT_GT(in_editor, keys / 5);
}

}  // namespace
