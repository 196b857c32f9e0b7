#include "report/language.h"

#include <cstdio>

#include "base/messages.h"
#include "base/text_format.h"
#include "report/locale_setup.h"

namespace report {

std::string Language::decimal(double v) const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (code == "ru")
    for (char& c : s)
      if (c == '.') c = ',';
  return s;
}

std::string Language::percent(double v) const {
  return decimal(v) + (code == "ru" ? " %" : "%");
}

std::string Language::grouped(long long n) const {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  const bool ru = code == "ru";
  if (ru && digits.size() <= 4) return std::to_string(n);
  std::string out = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ru ? "\u00a0" : ",";
    out += digits[i];
  }
  return out;
}

std::string Language::date(const std::string& given) const {
  auto digits = [&](std::size_t from, std::size_t n) {
    for (std::size_t i = from; i < from + n; ++i)
      if (given[i] < '0' || given[i] > '9') return false;
    return true;
  };
  const bool iso = given.size() == 10 && digits(0, 4) && given[4] == '-' && digits(5, 2) && given[7] == '-' &&
                   digits(8, 2);
  if (code != "ru" || !iso) return given;
  return given.substr(8, 2) + "." + given.substr(5, 2) + "." + given.substr(0, 4);
}

const Language& english() {
  static const Language en;
  return en;
}

const Language& locale_language() {
  static const Language here{"en", base::Tr::locale(), nullptr};
  return here;
}

std::optional<Language> language_of(const std::string& code, std::string* why) {
  if (code == "en") return english();
  if (code != "ru") {
    if (why) *why = base::format(_("no language %s (en or ru)"), code.c_str());
    return std::nullopt;
  }
  const std::string path = locale_dir() + "/ru/LC_MESSAGES/logbook-report.mo";
  std::string fault;
  std::optional<base::Catalogue> c = base::Catalogue::load(path, &fault);
  if (!c) {
    if (why) *why = path + ": " + fault;
    return std::nullopt;
  }
  Language ru;
  ru.code = "ru";
  ru.catalogue = std::make_shared<const base::Catalogue>(std::move(*c));
  ru.tr = base::Tr::of(*ru.catalogue, "ru_RU.UTF-8");
  return ru;
}

}  // namespace report
