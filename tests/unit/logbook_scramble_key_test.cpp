// The scramble key of the run: the built-in value, LOGBOOK_KEY, the first argument, and the keys refused
// because a line scrambled with them would not read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "logbook/log.h"
#include "logbook/scramble_key.h"

namespace {

using namespace logbook;

TEST(ScrambleKey, TheBuiltInKeyIsEightPrintableCharactersAndSafe) {
  EXPECT_EQ(std::strlen(kBuiltinKey), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(kBuiltinKey[i] > ' ' && kBuiltinKey[i] < 0x7F);
  EXPECT_EQ(logfile::key_fault(logfile::key_of(kBuiltinKey)), -1);
  EXPECT_EQ(std::memcmp(g_key.pwd, kBuiltinKey, 9), 0);  // the key before any choice
}

TEST(ScrambleKey, KeyFaultFindsTheColumnThatBreaksALine) {
  struct Case {
    const char key[9];
    int column;
  } cases[] = {
      {"abcdefgh", -1},
      {"ab\0defgh", -1},               // a NUL leaves column 2 plain: digits stay digits there
      {{0, 0, 0, 0, 0, 0, 0, 0}, -1},  // all plain: lines read back as plain
      {"\0bcdefgh", 0},                // column 0 plain, the rest scrambled: read back as plain, wrong
      {"a5cdefgh", 1},                 // '5' ^ '5' is NUL
      {"abc efgh", 3},                 // blank ^ blank is NUL
      {"abc-efgh", 3},                 // blank ^ '-' is CR
      {"abc*efgh", 3},                 // blank ^ '*' is LF
      {"abc5efgh", -1},                // a digit is fine over the blank
      {"abcdef:h", 6},                 // '0' ^ ':' is LF
      {"abcdefg*", 7},                 // '0' ^ '*' is 0x1A
      {{'\x01', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0}, 0},  // '0' ^ 1 is '1': a digit in column 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(logfile::key_fault(logfile::key_of(c.key)), c.column)
        << testing::PrintToString(std::string(c.key, 8));
}

TEST(ScrambleKey, TheArgumentOverridesTheSettingWhichOverridesTheBuiltInKey) {
  struct Case {
    const char* env;
    const char* arg;
    std::string key;  // the first eight bytes of pwd
  } cases[] = {
      {nullptr, nullptr, kBuiltinKey},
      {"", nullptr, kBuiltinKey},  // set but empty: as if unset
      {"abcdefgh", nullptr, "abcdefgh"},
      {"abcdefgh", "QWERTYUI", "QWERTYUI"},
      {"abcd", nullptr, std::string("abcd\0", 5) + (kBuiltinKey + 5)},
      {"abcdefgh", "XY", std::string("XY\0", 3) + "defgh"},
      {nullptr, "XYZWVUTSRQPONMLKJIHGFEDCBAzyxwv", "XYZWVUTS"},  // 31 characters fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.key));
    if (c.env) {
      ::setenv(kKeyVariable, c.env, 1);
    } else {
      ::unsetenv(kKeyVariable);
    }
    std::string error;
    EXPECT_TRUE(choose_key(c.arg, &error)) << error;
    EXPECT_EQ(std::string(g_key.pwd, 8), c.key);
    if (c.arg && std::strlen(c.arg) >= 8) {
      EXPECT_EQ(g_key.pwd[std::strlen(c.arg)], '\0');
    }
  }
}

TEST(ScrambleKey, UnsafeOrLongKeysAreRefusedWithAMessageThatNamesTheSourceNotTheKey) {
  struct Case {
    const char* env;
    const char* arg;
    const char* source;
  } cases[] = {
      {nullptr, "", "first argument"},
      {nullptr, "abc ZZZZ", "first argument"},
      {nullptr, "XYZWVUTSRQPONMLKJIHGFEDCBAzyxwvu", "first argument"},  // 32 characters
      {"abc efgh", nullptr, "LOGBOOK_KEY"},
      {"abc efgh", "Qx", "LOGBOOK_KEY"},  // the faulty column comes from the setting
      {"XYZWVUTSRQPONMLKJIHGFEDCBAzyxwvu", "abcdefgh", "LOGBOOK_KEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.env ? c.env : "-") + " / " + (c.arg ? c.arg : "-"));
    if (c.env) {
      ::setenv(kKeyVariable, c.env, 1);
    } else {
      ::unsetenv(kKeyVariable);
    }
    std::string error;
    EXPECT_FALSE(choose_key(c.arg, &error));
    EXPECT_NE(error.find(c.source), std::string::npos) << error;
    for (const char* key : {c.env, c.arg}) {
      if (key && *key) {
        EXPECT_EQ(error.find(key), std::string::npos) << "the key shows in: " << error;
      }
    }
    EXPECT_EQ(std::memcmp(g_key.pwd, kBuiltinKey, 9), 0);
  }
}

TEST(ScrambleKey, AnotherCommandNamesItselfAndHowItTakesTheKey) {
  logfile::KeyChoice ok = logfile::choose_key("abcdefgh", "QWERTYUI", "logbook-report", "given with --key");
  EXPECT_EQ(ok.error, "");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ok.key.bytes.data()), 8), "QWERTYUI");
  logfile::KeyChoice bad = logfile::choose_key(nullptr, "abc ZZZZ", "logbook-report", "given with --key");
  EXPECT_EQ(
      bad.error.rfind("logbook-report: the scramble key given with --key cannot be used: in column 4", 0), 0u)
      << bad.error;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bad.key.bytes.data()), 8), kBuiltinKey);
}

}  // namespace
