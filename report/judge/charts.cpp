#include "report/judge/charts.h"

#include <algorithm>
#include <cstdio>

#include "base/text_format.h"
#include "report/cp866_text.h"
#include "report/judge/entry.h"
#include "report/judge/match.h"

namespace report::judge {

namespace {

std::string clock(int minute) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minute / 60 % 100, minute % 60);
  return buf;
}

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

// Per team, its contact lines with a valid time in each bucket of the scale.
std::vector<int> bucket_counts(const Team& team, const TeamResult& result, int first_minute, int buckets) {
  std::vector<int> counts(static_cast<std::size_t>(buckets), 0);
  for (const LineVerdict& v : result.lines) {
    int m = line_minute(team.report->lines[v.line]);
    if (m >= first_minute && (m - first_minute) / 10 < buckets) ++counts[(m - first_minute) / 10];
  }
  return counts;
}

}  // namespace

std::string xml_escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string points_chart(const std::vector<Team>& teams, const Results& results, const Language& language) {
  const base::Tr& tr = language.tr;
  constexpr int kRow = 16, kLabel = 56, kBars = 560, kTop = 24, kValue = 44;
  long long top = 1, bottom = 0;
  for (int t : results.ranking) {
    top = std::max(
        {top, static_cast<long long>(claimed_points(*teams[t].report)), results.teams[t].tally.score});
    bottom = std::min(bottom, results.teams[t].tally.score);
  }
  // A negative score is drawn to the left of zero, with room for its value beyond the bar's end.
  const int left = kLabel + (bottom < 0 ? kValue : 0);
  const double scale = static_cast<double>(kBars) / static_cast<double>(top - bottom);
  const double zero = left + static_cast<double>(-bottom) * scale;
  const int height = kTop + kRow * static_cast<int>(results.ranking.size()) + 4;
  const int width = left + kBars + kValue;
  auto at = [&](long long v) { return num(zero + static_cast<double>(v) * scale); };
  std::string s = "<svg class=\"points\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                  std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                  std::to_string(width) + " " + std::to_string(height) + "\" role=\"img\" aria-label=\"" +
                  xml_escape(tr("Claimed and credited points per team")) +
                  "\">\n"
                  "<rect class=\"claimed\" x=\"" +
                  std::to_string(left) + "\" y=\"4\" width=\"10\" height=\"8\"/><text x=\"" +
                  std::to_string(left + 14) + "\" y=\"12\">" + xml_escape(tr("claimed")) +
                  "</text>"
                  "<rect class=\"credited\" x=\"" +
                  std::to_string(left + 80) + "\" y=\"4\" width=\"10\" height=\"8\"/><text x=\"" +
                  std::to_string(left + 94) + "\" y=\"12\">" + xml_escape(tr("credited")) +
                  "</text>\n<line class=\"zero\" x1=\"" + num(zero) + "\" y1=\"" + std::to_string(kTop - 2) +
                  "\" x2=\"" + num(zero) + "\" y2=\"" + std::to_string(height - 2) + "\"/>\n";
  int y = kTop;
  for (int t : results.ranking) {
    long long claimed = std::max(0L, claimed_points(*teams[t].report));
    long long score = results.teams[t].tally.score;
    std::string call = xml_escape(cp866_to_utf8(teams[t].call));
    std::string claimed_text = std::to_string(claimed_points(*teams[t].report)),
                score_text = std::to_string(score);
    s +=
        "<g><title>" +
        xml_escape(base::format(tr("%s: claimed %s, credited %s"), cp866_to_utf8(teams[t].call).c_str(),
                                claimed_text.c_str(), score_text.c_str())) +
        "</title><text x=\"0\" y=\"" + std::to_string(y + 11) + "\">" + call +
        "</text><rect class=\"claimed\" x=\"" + num(zero) + "\" y=\"" + std::to_string(y + 1) +
        "\" width=\"" + num(static_cast<double>(claimed) * scale) +
        "\" height=\"6\"/><rect class=\"credited\" x=\"" + (score < 0 ? at(score) : num(zero)) + "\" y=\"" +
        std::to_string(y + 7) + "\" width=\"" + num(static_cast<double>(score < 0 ? -score : score) * scale) +
        "\" height=\"6\"/><text class=\"value\" x=\"" + num(zero + static_cast<double>(claimed) * scale + 3) +
        "\" y=\"" + std::to_string(y + 7) + "\">" + claimed_text + "</text><text class=\"value\" x=\"" +
        (score < 0 ? num(zero + static_cast<double>(score) * scale - 3) + "\" text-anchor=\"end"
                   : num(zero + static_cast<double>(score) * scale + 3)) +
        "\" y=\"" + std::to_string(y + 14) + "\">" + score_text + "</text></g>\n";
    y += kRow;
  }
  return s + "</svg>";
}

RateScale rate_scale(const std::vector<Team>& teams, const Results& results) {
  int lo = 24 * 60, hi = -1;
  for (int t : results.ranking)
    for (const LineVerdict& v : results.teams[t].lines) {
      int m = line_minute(teams[t].report->lines[v.line]);
      if (m < 0) continue;
      lo = std::min(lo, m);
      hi = std::max(hi, m);
    }
  RateScale scale;
  if (hi < 0) return scale;
  scale.first_minute = lo / 10 * 10;
  scale.buckets = (hi - scale.first_minute) / 10 + 1;
  for (int t : results.ranking) {
    auto counts = bucket_counts(teams[t], results.teams[t], scale.first_minute, scale.buckets);
    scale.peak = std::max(scale.peak, *std::max_element(counts.begin(), counts.end()));
  }
  return scale;
}

std::string rate_chart(const Team& team, const TeamResult& result, const RateScale& scale,
                       const Language& language) {
  constexpr int kBar = 4, kHeight = 36, kAxis = 12;
  const int buckets = std::max(scale.buckets, 1);
  const int width = std::max(buckets * kBar, 96);
  const double step = static_cast<double>(width) / buckets;
  auto counts =
      scale.buckets ? bucket_counts(team, result, scale.first_minute, scale.buckets) : std::vector<int>{};
  int peak = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
  std::string path;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (!counts[i]) continue;
    double h = static_cast<double>(counts[i]) * kHeight / std::max(scale.peak, 1);
    path += "M" + num(static_cast<double>(i) * step) + " " + num(kHeight - h) + "h" + num(step * 0.8) + "V" +
            std::to_string(kHeight) + "h-" + num(step * 0.8) + "z";
  }
  std::string s =
      "<svg class=\"rate\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
      "\" height=\"" + std::to_string(kHeight + kAxis) + "\" role=\"img\"><title>" +
      xml_escape(base::format(
          language.tr.plural("%s: at most %d contact in ten minutes",
                             "%s: at most %d contacts in ten minutes", static_cast<unsigned long>(peak)),
          cp866_to_utf8(team.call).c_str(), peak)) +
      "</title><line x1=\"0\" y1=\"" + std::to_string(kHeight) + "\" x2=\"" + std::to_string(width) +
      "\" y2=\"" + std::to_string(kHeight) + "\"/>";
  if (!path.empty()) s += "<path d=\"" + path + "\"/>";
  if (scale.buckets) {
    s += "<text x=\"0\" y=\"" + std::to_string(kHeight + kAxis - 2) + "\">" + clock(scale.first_minute) +
         "</text><text x=\"" + std::to_string(width) + "\" y=\"" + std::to_string(kHeight + kAxis - 2) +
         "\" text-anchor=\"end\">" + clock(scale.first_minute + scale.buckets * 10) + "</text>";
  }
  return s + "</svg>";
}

}  // namespace report::judge
