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
  kInvalid,
  kNotSubmitted,
  kUniques,
  kUnverified,
  kCrossChecked,
  kClock,
  kReduction,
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
    {"Invalid", "invalid", true},
    {"Not subm.", "not_submitted", true},
    {"Uniques", "uniques", true},
    {"Unverified", "unverified", true},
    {"Cross-checked", "cross_checked", true},
    {"Clock", "clock", false},
    {"Reduction", "reduction", true},
    {"Score", "score", true},
}};

using RankingRow = std::array<std::string, kColumns>;

// A checked team's row of the ranking, every cell in UTF-8.
RankingRow ranking_row(const Team& team, const TeamResult& result);

// n of all as a share in per cent with one decimal, "97.5%"; "" when all is 0.
std::string percent(long long n, long long all);

// How much of the claimed points the score falls short by, in per cent of the claim: "12.5%" ("-2.0%" for a
// score above it); "" when nothing was claimed.
std::string reduction(long long claimed, long long score);

// The team's clock as its ranking cell shows it: "12 min slow", "3 min fast", "right", "1 min fast to 6 min
// fast" for one that drifted; "not estimated" when it was not.
std::string clock_cell(const TeamResult& result);

}  // namespace report::judge
