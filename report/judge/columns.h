// The columns of the ranking, in one place for the text, CSV and HTML results: their titles, their CSV
// names, and each ranked team's cells.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/messages.h"
#include "report/judge/types.h"
#include "report/language.h"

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
  std::string_view title;  // as the text and the page head the column (English; translated where shown)
  std::string_view name;   // as the CSV file heads it
  bool number;             // right-aligned
};

inline constexpr std::array<ColumnInfo, kColumns> kColumnInfo = {{
    {N_("Place"), "place", true},
    {N_("Call"), "call", false},
    {N_("Members"), "members", false},
    {N_("Pos."), "position", true},
    {N_("Claimed"), "claimed", true},
    {N_("Lines"), "lines", true},
    {N_("Confirmed"), "confirmed", true},
    {N_("NIL"), "nil", true},
    {N_("Busted"), "busted", true},
    {N_("Wrong exch."), "wrong_exchange", true},
    {N_("Dupes"), "dupes", true},
    {N_("Invalid"), "invalid", true},
    {N_("Not subm."), "not_submitted", true},
    {N_("Uniques"), "uniques", true},
    {N_("Unverified"), "unverified", true},
    {N_("Cross-checked"), "cross_checked", true},
    {N_("Clock"), "clock", false},
    {N_("Reduction"), "reduction", true},
    {N_("Score"), "score", true},
}};

using RankingRow = std::array<std::string, kColumns>;

// A checked team's row of the ranking, every cell in UTF-8.
RankingRow ranking_row(const Team& team, const TeamResult& result, const Language& language = english());

// The column's title in the language.
std::string column_title(std::size_t column, const Language& language);

// n of all as a share in per cent with one decimal, "97.5%"; "" when all is 0.
std::string percent(long long n, long long all, const Language& language = english());

// How much of the claimed points the score falls short by, in per cent of the claim: "12.5%" ("-2.0%" for a
// score above it); "" when nothing was claimed.
std::string reduction(long long claimed, long long score, const Language& language = english());

// The team's clock as its ranking cell shows it: "12 min slow", "3 min fast", "right", "1 min fast to 6 min
// fast" for one that drifted; "not estimated" when it was not.
std::string clock_cell(const TeamResult& result, const Language& language = english());

}  // namespace report::judge
