#include "report/judge/text.h"

#include <algorithm>

#include "base/shown_name.h"
#include "report/judge/published.h"

namespace report::judge {

namespace {

// Characters of UTF-8 text, as a fixed-width font sets them.
std::size_t width(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string padded(const std::string& s, std::size_t w, bool right) {
  std::string blanks(w > width(s) ? w - width(s) : 0, ' ');
  return right ? blanks + s : s + blanks;
}

std::string results_text(const std::vector<Team>& teams, const Results& results, const Options& options,
                         const Publication& pub) {
  const Published p = published(teams, results, options, pub);
  const base::Tr& tr = pub.language.tr;
  // The members' names, the widest cells, go last.
  std::vector<std::size_t> order;
  for (std::size_t c = 0; c < kColumns; ++c)
    if (c != kMembers) order.push_back(c);
  order.push_back(kMembers);

  RankingRow head;
  for (std::size_t c = 0; c < kColumns; ++c) head[c] = column_title(c, pub.language);
  std::array<std::size_t, kColumns> w{};
  for (std::size_t c = 0; c < kColumns; ++c) {
    w[c] = width(head[c]);
    for (const RankingRow& r : p.rows) w[c] = std::max(w[c], width(r[c]));
  }

  std::string out = p.heading + "\n";
  if (!p.date.empty()) out += p.date + "\n";
  out += p.summary + "\n" + p.rules + "\n";
  if (!p.settings.empty()) out += base::shown_name(p.settings) + "\n";
  out += "\n";
  auto emit = [&](const RankingRow& cells) {
    std::string line;
    for (std::size_t c : order) {
      if (!line.empty()) line += "  ";
      line += padded(cells[c], c == kMembers ? 0 : w[c], kColumnInfo[c].number);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  };
  emit(head);
  for (const RankingRow& r : p.rows) emit(r);

  if (!p.not_checked.empty())
    out += std::string("\n") +
           tr("Not checked (each counts as a report sent; contacts with it are unverified)") + "\n";
  for (const Outside& o : p.not_checked)
    out += "  " + padded(o.call, 4) + "  " + o.file + ": " + o.text + "\n";
  if (!p.not_judged.empty()) out += std::string("\n") + tr("Not judged") + "\n";
  for (const Outside& o : p.not_judged) out += "  " + o.file + ": " + o.text + "\n";
  if (!p.notes.empty()) out += std::string("\n") + tr("Notes") + "\n";
  for (const Outside& o : p.notes) out += "  " + padded(o.call, 4) + "  " + o.file + ": " + o.text + "\n";
  return out;
}

}  // namespace report::judge
