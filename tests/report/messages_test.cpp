// logbook-report's messages in the locale's language: the catalogue the build made, found from the
// program's place as report/locale_setup.cpp finds it, and the Russian plural forms of a count.
#include "base/messages.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/catalogue.h"
#include "base/counted.h"
#include "report/locale_setup.h"

namespace {

void use_locale(const char* lang) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) unsetenv(name);
  setenv("LANG", lang, 1);
  report::use_the_locale();
}

bool russian_locale_exists() {
  locale_t ru = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", nullptr);
  if (ru == nullptr) return false;
  freelocale(ru);
  return true;
}

TEST(Messages, TheBuildTreeHoldsItsOwnCatalogue) {
  EXPECT_TRUE(std::filesystem::exists(report::locale_dir() + "/ru/LC_MESSAGES/logbook-report.mo"))
      << report::locale_dir();
}

TEST(Messages, RussianCountsTakeTheirThreeForms) {
  ASSERT_TRUE(russian_locale_exists()) << "no ru_RU.UTF-8 locale: scripts/install-deps.sh --test makes it";
  use_locale("ru_RU.UTF-8");
  struct Case {
    std::size_t n;
    const char* text;
  };
  for (const Case& c : {Case{0, "0 строк"}, Case{1, "1 строка"}, Case{2, "2 строки"}, Case{5, "5 строк"},
                        Case{11, "11 строк"}, Case{12, "12 строк"}, Case{21, "21 строка"},
                        Case{22, "22 строки"}, Case{111, "111 строк"}, Case{101, "101 строка"}})
    EXPECT_EQ(base::counted(c.n, "line", "lines"), c.text) << c.n;
  // Whatever the locale, the English of the code when asked for it (the full-screen program's words).
  EXPECT_EQ(base::counted(21, "line", "lines", base::Tr::english()), "21 lines");
  EXPECT_STREQ(base::Tr::locale().in_context("page", "Team"), "Команда");
  // Numbers stay as the C locale writes them, so that no file changes with the locale.
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST(Messages, TheCLocaleKeepsTheEnglishOfTheCode) {
  use_locale("C");
  EXPECT_EQ(base::counted(1, "line", "lines"), "1 line");
  EXPECT_EQ(base::counted(21, "line", "lines"), "21 lines");
  EXPECT_STREQ(_("error"), "error");
  EXPECT_STREQ(base::Tr::locale().in_context("page", "Team"), "Team");
}

}  // namespace

namespace {

// The catalogue read by the program itself, for a language it chooses: the same Russian as gettext's, in
// any locale.
TEST(Catalogue, ReadsTheBuildsRussianWithItsPluralRule) {
  std::string why;
  std::optional<base::Catalogue> ru =
      base::Catalogue::load(report::locale_dir() + "/ru/LC_MESSAGES/logbook-report.mo", &why);
  ASSERT_TRUE(ru) << why;
  const base::Tr tr = base::Tr::of(*ru);
  EXPECT_STREQ(tr("written with another key"), "записан с другим ключом");
  EXPECT_STREQ(tr("no such message"), "no such message");
  struct Case {
    std::size_t n;
    const char* text;
  };
  for (const Case& c : {Case{1, "1 строка"}, Case{2, "2 строки"}, Case{5, "5 строк"}, Case{11, "11 строк"},
                        Case{21, "21 строка"}, Case{22, "22 строки"}})
    EXPECT_EQ(base::counted(c.n, "line", "lines", tr), c.text);
  // A word that takes two translations by where it stands: the column of a plain-text table keeps to its
  // four characters, a page's table header is the whole word; a context not in the catalogue gives the
  // English.
  EXPECT_STREQ(tr("Team"), "Ком.");
  EXPECT_STREQ(tr.in_context("page", "Team"), "Команда");
  EXPECT_STREQ(tr.in_context("no such context", "Team"), "Team");
  EXPECT_STREQ(base::Tr::english().in_context("page", "Team"), "Team");
  EXPECT_FALSE(base::Catalogue::parse("not a catalogue at all, but long enough"));
  EXPECT_FALSE(base::Catalogue::load("/nonexistent/x.mo", &why));
}

TEST(Catalogue, PluralRulesAreReadAsCExpressions) {
  const char* russian = "(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)";
  struct Case {
    const char* rule;
    unsigned long n, form;
  } cases[] = {{russian, 1, 0},
               {russian, 11, 2},
               {russian, 21, 0},
               {russian, 22, 1},
               {russian, 112, 2},
               {russian, 0, 2},
               {"n != 1", 1, 0},
               {"n != 1", 0, 1},
               {"n>1", 1, 0},
               {"0", 7, 0},
               {"n==1 ? 0 : n==2 ? 1 : 2", 2, 1},
               {"!(n <= 3)", 4, 1},
               {"n % 0", 5, 0},
               {"n +", 5, 0}};
  for (const Case& c : cases) EXPECT_EQ(base::plural_form(c.rule, c.n), c.form) << c.rule << " " << c.n;
}

}  // namespace
