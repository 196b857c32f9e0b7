// The language of a publication or a page, chosen by its readers rather than by the locale: the judge's
// results (--lang) and the log robot's pages (the browser's Accept-Language). Its messages come from the
// program's own catalogue (locale_setup.h's locale_dir); numbers and dates as its readers write them.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "base/catalogue.h"
#include "base/tr.h"

namespace report {

struct Language {
  std::string code = "en";  // "en" or "ru": the page's lang attribute
  base::Tr tr = base::Tr::english();
  std::shared_ptr<const base::Catalogue> catalogue;  // what tr reads, kept alive with it

  // v with one decimal: "21.2" in English, "21,2" in Russian.
  std::string decimal(double v) const;
  // A share in per cent with one decimal: "21.2%" in English, "21,2 %" in Russian.
  std::string percent(double v) const;
  // A count in running text with its digits grouped by thousands: "12,164" in English; in Russian "12 164"
  // (a no-break space; a comma would be the decimal one), and a number of four digits as it is.
  std::string grouped(long long n) const;
  // A date given as YYYY-MM-DD as its readers write it: as given in English, 20.12.2026 in Russian; any
  // other text as it is.
  std::string date(const std::string& given) const;
};

// The languages a publication can take, for --lang and its help: "en" and "ru".
inline constexpr const char* kLanguageCodes[] = {"en", "ru"};

const Language& english();
// The locale's language for messages on a terminal (gettext's), with the numbers of the C locale.
const Language& locale_language();

// The language of code ("en" or "ru"); nullopt with the reason when it is none of them or its catalogue
// cannot be read.
std::optional<Language> language_of(const std::string& code, std::string* why = nullptr);

}  // namespace report
