// The columns of the ranking, in one place for the text, CSV and HTML results: their titles, their CSV
// names, and each ranked team's cells.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "report/judge/types.h"

namespace report::judge {

enum Column : std::size_t {
  kPlace,
  kCall,
  kMembers,
  kPosition,
  kClaimed,
  kLines,
  kConfirmed,
  kNil,
  kBusted,
  kWrongExchange,
  kDupes,
  kNotSubmitted,
  kUniques,
  kUnverified,
  kScore,
  kColumns
};

struct ColumnInfo {
  std::string_view title;  // as the text and the page head the column
  std::string_view name;   // as the CSV file heads it
  bool number;             // right-aligned
};

inline constexpr std::array<ColumnInfo, kColumns> kColumnInfo = {{
    {"Place", "place", true},
    {"Call", "call", false},
    {"Members", "members", false},
    {"Pos.", "position", true},
    {"Claimed", "claimed", true},
    {"Lines", "lines", true},
    {"Confirmed", "confirmed", true},
    {"NIL", "nil", true},
    {"Busted", "busted", true},
    {"Wrong exch.", "wrong_exchange", true},
    {"Dupes", "dupes", true},
    {"Not subm.", "not_submitted", true},
    {"Uniques", "uniques", true},
    {"Unverified", "unverified", true},
    {"Score", "score", true},
}};

using RankingRow = std::array<std::string, kColumns>;

// A checked team's row of the ranking, every cell in UTF-8.
RankingRow ranking_row(const Team& team, const TeamResult& result);

}  // namespace report::judge
