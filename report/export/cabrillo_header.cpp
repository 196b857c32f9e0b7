#include "report/export/cabrillo_header.h"

#include <array>

#include "base/ascii.h"
#include "base/cp866.h"
#include "report/export/options.h"
#include "report/export/translit.h"

namespace report {

namespace {

using namespace std::string_view_literals;

constexpr std::array kBands = {
    "ALL"sv, "160M"sv, "80M"sv, "40M"sv,  "20M"sv,  "15M"sv,  "10M"sv,   "6M"sv,         "4M"sv,
    "2M"sv,  "222"sv,  "432"sv, "902"sv,  "1.2G"sv, "2.3G"sv, "3.4G"sv,  "5.7G"sv,       "10G"sv,
    "24G"sv, "47G"sv,  "75G"sv, "122G"sv, "134G"sv, "241G"sv, "Light"sv, "VHF-3-BAND"sv, "VHF-FM-ONLY"sv};
constexpr std::array kModes = {"CW"sv, "DIGI"sv, "FM"sv, "RTTY"sv, "SSB"sv, "MIXED"sv};
constexpr std::array kPowers = {"HIGH"sv, "LOW"sv, "QRP"sv};
constexpr std::array kStations = {"DISTRIBUTED"sv, "FIXED"sv,         "MOBILE"sv,          "PORTABLE"sv,
                                  "ROVER"sv,       "ROVER-LIMITED"sv, "ROVER-UNLIMITED"sv, "EXPEDITION"sv,
                                  "HQ"sv,          "SCHOOL"sv,        "EXPLORER"sv};
constexpr std::array kTransmitters = {"ONE"sv, "TWO"sv, "LIMITED"sv, "UNLIMITED"sv, "SWL"sv};

bool printable_ascii(char c) {
  return c > ' ' && c <= '~';
}

}  // namespace

std::string_view cabrillo_tag(CabrilloList list) {
  switch (list) {
    case CabrilloList::band:
      return "CATEGORY-BAND";
    case CabrilloList::mode:
      return "CATEGORY-MODE";
    case CabrilloList::power:
      return "CATEGORY-POWER";
    case CabrilloList::station:
      return "CATEGORY-STATION";
    case CabrilloList::transmitter:
      return "CATEGORY-TRANSMITTER";
  }
  return {};
}

std::span<const std::string_view> cabrillo_values(CabrilloList list) {
  switch (list) {
    case CabrilloList::band:
      return kBands;
    case CabrilloList::mode:
      return kModes;
    case CabrilloList::power:
      return kPowers;
    case CabrilloList::station:
      return kStations;
    case CabrilloList::transmitter:
      return kTransmitters;
  }
  return {};
}

std::optional<std::string_view> cabrillo_value(CabrilloList list, std::string_view typed) {
  for (std::string_view v : cabrillo_values(list))
    if (same_letters(typed, v)) return v;
  return std::nullopt;
}

std::string cabrillo_value_list(CabrilloList list) {
  std::string out;
  for (std::string_view v : cabrillo_values(list)) out += (out.empty() ? "" : ", ") + std::string(v);
  return out;
}

std::optional<std::string> cabrillo_contest(std::string_view typed) {
  if (typed.empty() || typed.size() > 32) return std::nullopt;
  std::string out;
  for (char c : typed) {
    if (!con::is_letter(c) && !con::is_digit(c) && c != '-') return std::nullopt;
    out += ascii_upper(c);
  }
  return out;
}

std::optional<std::string> cabrillo_grid_locator(std::string_view typed) {
  if (typed.size() != 4 && typed.size() != 6) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    const char u = ascii_upper(c);
    if (i < 2 ? !(u >= 'A' && u <= 'R') : i < 4 ? !con::is_digit(c) : !(u >= 'A' && u <= 'X'))
      return std::nullopt;
    out += i < 2 ? u : i < 4 ? c : static_cast<char>(u - 'A' + 'a');  // KO85ts
  }
  return out;
}

std::optional<std::string> cabrillo_email(std::string_view typed) {
  const std::size_t at = typed.find('@');
  if (at == 0 || at == std::string_view::npos || at + 1 == typed.size() ||
      typed.find('@', at + 1) != std::string_view::npos)
    return std::nullopt;
  for (char c : typed)
    if (!printable_ascii(c)) return std::nullopt;
  return std::string(typed);
}

std::optional<std::string> cabrillo_text(std::string_view utf8) {
  std::string cp866;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t u = con::next_utf8(utf8, i);
    if (u >= ' ' && u <= '~') {
      cp866 += static_cast<char>(u);
      continue;
    }
    const int b = con::unicode_to_cp866(u);
    const bool cyrillic = (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1);
    if (!cyrillic) return std::nullopt;
    cp866 += static_cast<char>(b);
  }
  std::string out = transliterate(cp866);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace report
