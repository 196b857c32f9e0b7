// The results page in a real browser: headless Chromium loads results.html of a simulated contest judged by
// the real binary and dumps its DOM, in which the ranking rows and the charts are found.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "logfile/codec.h"
#include "report/judge/columns.h"
#include "tests/report/contest_sim.h"
#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

namespace fs = std::filesystem;
using namespace report::judge;

using report_test::on_path;

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

// A simulated contest of 12 teams judged by the real binary into tmp/out; returns how many reports were sent.
std::size_t judge_a_contest(const report_test::TempDir& tmp, const std::vector<std::string>& options = {}) {
  fs::create_directory(tmp.path() / "reports");
  contest_sim::Setup setup;
  setup.stations = 12;
  setup.lines = 60;
  setup.ghosts = 1;
  contest_sim::Contest contest = contest_sim::simulate(setup);
  contest_sim::Faults faults;
  faults.per_kind = 1;
  faults.other_key = false;
  contest_sim::Faulted faulted = contest_sim::inject(contest, setup.stations, faults, 1);
  std::size_t sent = 0;
  for (std::size_t s = 0; s < contest.calls.size(); ++s) {
    if (!faulted.sends[s]) continue;
    ++sent;
    report_test::write_file(tmp.path() / "reports" / (contest.calls[s] + ".log"),
                            report_test::file_bytes(contest_sim::report_of(
                                contest.calls[s], faulted.copies[s].lines, 60, static_cast<int>(s) + 1)));
  }
  report_test::RunOptions here;
  here.cwd = tmp.path().string();
  std::vector<std::string> args = {"judge", "--out", "out"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("reports");
  report_test::Run judged = report_test::run_report(args, here);
  EXPECT_EQ(judged.status, 0) << judged.err;
  return sent;
}

// Headless Chromium on the results page (or another page of tmp) with `what` ("--dump-dom",
// "--print-to-pdf=FILE").
report_test::Run chromium_on(const report_test::TempDir& tmp, const std::string& what,
                             const std::string& page = "out/results.html",
                             const std::vector<std::string>& more = {}) {
  const std::string chromium = on_path("chromium");
  EXPECT_FALSE(chromium.empty()) << "Chromium is not installed (make test installs it)";
  if (chromium.empty()) return {};
  report_test::TempDir profile;
  std::vector<std::string> args = report_test::headless_chromium(profile.path().string());
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(what);
  args.push_back("file://" + (tmp.path() / page).string());
  report_test::RunOptions browser;
  browser.cwd = tmp.path().string();
  browser.env["HOME"] = profile.path().string();
  return report_test::run_program(chromium, args, browser);
}

TEST(JudgePage, ChromiumShowsTheRankingRowsAndTheCharts) {
  report_test::TempDir tmp;
  const std::size_t sent = judge_a_contest(tmp);
  report_test::Run page = chromium_on(tmp, "--dump-dom");
  ASSERT_EQ(page.status, 0) << page.err;
  const std::string& dom = page.out;

  EXPECT_EQ(count(dom, "<tr class=\"team\">"), sent) << "a ranking row per team";
  EXPECT_NE(dom.find("<tr class=\"team\"><td class=\"n\">1</td>"), std::string::npos)
      << "the first place first";
  EXPECT_NE(dom.find("Иванов Иван Иванович"), std::string::npos) << "names in Cyrillic as keyed";
  EXPECT_EQ(count(dom, "<svg class=\"points\""), 1u);
  // The page writes <rect .../>; a DOM that the browser built from it closes each as an element of its own.
  EXPECT_EQ(count(dom, "</rect>"), 2 * (sent + 1));
  EXPECT_EQ(count(dom, "<rect class=\"credited\""), sent + 1) << "a bar per team and the legend's";
  EXPECT_EQ(count(dom, "<rect class=\"claimed\""), sent + 1);
  EXPECT_EQ(count(dom, "<figure class=\"rate\">"), sent) << "a small chart per team";
  EXPECT_EQ(count(dom, "<svg class=\"rate\""), sent);
  EXPECT_GE(count(dom, "<path d=\"M"), sent) << "every team made contacts";
}

TEST(JudgePage, PrintedOnA4PortraitEveryRankingColumnAndEveryScoreIsOnThePage) {
  const std::string pdftotext = on_path("pdftotext");
  ASSERT_FALSE(pdftotext.empty()) << "pdftotext is not installed (make test installs poppler-utils)";
  report_test::TempDir tmp;
  // A long title and long members' names: the widest the ranking gets.
  judge_a_contest(tmp,
                  {"--title", "Открытый кубок по радиосвязи на КВ, командный зачёт", "--nil-penalty", "3"});
  const std::string pdf = (tmp.path() / "results.pdf").string();
  report_test::Run printed = chromium_on(tmp, "--print-to-pdf=" + pdf);
  ASSERT_EQ(printed.status, 0) << printed.err;
  ASSERT_TRUE(fs::exists(pdf)) << printed.err;

  report_test::Run info = report_test::run_program(on_path("pdfinfo"), {pdf}, {});
  EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
  report_test::Run text = report_test::run_program(pdftotext, {"-layout", pdf, "-"}, {});
  ASSERT_EQ(text.status, 0) << text.err;
  // The column heads, wrapped over two lines where they are wide: every word of each between the table's
  // heading and its first row.
  const std::size_t head = text.out.find(" Place "), first_row = text.out.find("\n     1 ", head);
  ASSERT_NE(head, std::string::npos) << text.out;
  ASSERT_NE(first_row, std::string::npos) << text.out;
  const std::string heads = text.out.substr(head, first_row - head);
  for (const ColumnInfo& c : kColumnInfo) {
    std::string title(c.title);
    for (std::size_t p = 0, q; p < title.size(); p = q + 1) {
      q = std::min(title.find_first_of(" -", p), title.size());
      std::string word = title.substr(p, q - p + (q < title.size() && title[q] == '-'));
      EXPECT_NE(heads.find(word), std::string::npos) << c.title << ": " << word << "\n" << heads;
    }
  }

  // Each ranked team's line in the table ends with its score, the last column, as results.csv has it.
  const std::string csv = report_test::read_file(tmp.path() / "out/results.csv");
  std::size_t ranked = 0;
  for (std::size_t at = csv.find("\r\n") + 2; at < csv.size(); at = csv.find("\r\n", at) + 2) {
    std::string row = csv.substr(at, csv.find("\r\n", at) - at);
    std::vector<std::string> cells;
    for (std::size_t p = 0, q; (q = row.find(',', p)) != std::string::npos || p <= row.size(); p = q + 1) {
      cells.push_back(row.substr(p, q == std::string::npos ? std::string::npos : q - p));
      if (q == std::string::npos) break;
    }
    if (cells.size() <= kScore || cells[kPlace].empty()) continue;
    ++ranked;
    const std::string& call = cells[kCall];
    bool found = false;
    for (std::size_t l = 0; l < text.out.size();) {
      std::size_t end = text.out.find('\n', l);
      std::string line = text.out.substr(l, end - l);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (line.find(" " + call + " ") != std::string::npos && line.size() >= cells[kScore].size() &&
          line.compare(line.size() - cells[kScore].size(), std::string::npos, cells[kScore]) == 0 &&
          line[line.size() - cells[kScore].size() - 1] == ' ')
        found = true;
      if (end == std::string::npos) break;
      l = end + 1;
    }
    EXPECT_TRUE(found) << call << " with score " << cells[kScore] << "\n" << text.out;
  }
  EXPECT_GE(ranked, 8u);
}

}  // namespace

// The same contest judged in Russian (--lang ru): results.csv as in English, byte for byte; the figures of
// the Russian results.txt those of the CSV; the reasons of the classes this contest has, in Russian, in the
// UBN files (the wording of every class: judge_writers_test); the page in
// Chromium and on paper in Russian, with lang="ru".
std::vector<std::string> csv_cells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else if (c != '\r') {
      cells.back() += c;
    }
  }
  return cells;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string w;
  for (char c : line + " ") {
    if (c != ' ') {
      w += c;
    } else if (!w.empty()) {
      out.push_back(w);
      w.clear();
    }
  }
  return out;
}

TEST(JudgeLanguage, RussianResultsHoldTheFiguresOfTheEnglishOnes) {
  report_test::TempDir en, ru;
  judge_a_contest(en, {"--lang", "en", "--date", "2026-12-20"});
  judge_a_contest(ru, {"--lang", "ru", "--date", "2026-12-20"});
  const std::string csv = report_test::read_file(en.path() / "out/results.csv");
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ(report_test::read_file(ru.path() / "out/results.csv"), csv) << "the CSV is the same in both";

  const std::string text = report_test::read_file(ru.path() / "out/results.txt");
  // The summary stands as a sentence of its own: it begins with its figure, as the English one does.
  EXPECT_EQ(text.rfind("Итоги соревнования\n20.12.2026\n10 команд в зачёте; ", 0), 0u) << text.substr(0, 200);
  EXPECT_EQ(report_test::read_file(en.path() / "out/results.txt").rfind("Contest results\n2026-12-20\n", 0),
            0u);
  // Each ranked row of the CSV against the Russian text's row of the same place and call: the counts as
  // they are, the share cross-checked as Russian readers write it.
  std::size_t rows = 0;
  for (std::size_t at = csv.find('\n') + 1; at < csv.size();) {
    const std::size_t end = csv.find('\n', at);
    const std::vector<std::string> c = csv_cells(csv.substr(at, end - at));
    at = end + 1;
    if (c[kPlace].empty()) continue;  // not checked or not judged
    ++rows;
    const std::size_t line =
        text.find("\n" + std::string(c[kPlace].size() < 5 ? 5 - c[kPlace].size() : 0, ' ') + c[kPlace] +
                  "  " + c[kCall] + " ");
    ASSERT_NE(line, std::string::npos) << c[kPlace] << " " << c[kCall] << "\n" << text;
    const std::vector<std::string> w = words(text.substr(line + 1, text.find('\n', line + 1) - line - 1));
    // The text's order: every column but the members, then the members.
    std::vector<std::size_t> numeric = {kPlace,     kCall,         kPosition, kClaimed,       kLines,
                                        kConfirmed, kNil,          kBusted,   kWrongExchange, kDupes,
                                        kInvalid,   kNotSubmitted, kUniques,  kUnverified};
    for (std::size_t k = 0; k < numeric.size(); ++k)
      EXPECT_EQ(w[k], c[numeric[k]]) << c[kCall] << " column " << k;
    std::string share = c[kCrossChecked];
    std::replace(share.begin(), share.end(), '.', ',');
    share.insert(share.size() - 1, " ");
    EXPECT_EQ(w[numeric.size()] + " " + w[numeric.size() + 1], share) << c[kCall];
    EXPECT_NE(text.find(c[kScore] + "  ", line), std::string::npos) << c[kCall];
  }
  EXPECT_GT(rows, 5u);

  std::string ubn;
  for (const auto& e : fs::directory_iterator(ru.path() / "out/ubn")) ubn += report_test::read_file(e.path());
  for (const char* reason : {"Отчёт UBN команды", "нет в отчёте корреспондента", "искажённый позывной",
                             "неверно принят контрольный номер", "корреспондент без отчёта",
                             "Что потеряли другие в связях с вами", "Обратные журналы позывных", "часы "})
    EXPECT_NE(ubn.find(reason), std::string::npos) << reason;
  for (const char* english :
       {"not in log", "busted call", "UBN report of", "What others lost", "Not credited"})
    EXPECT_EQ(ubn.find(english), std::string::npos) << english;

  // The reverse logs' numbers stand right under their headings: a heading's last letter in the column of
  // the number's last digit, counted in characters.
  const std::string reverse = report_test::read_file(ru.path() / "out/ubn/NOT-SUBMITTED.txt");
  const std::size_t head = reverse.find("\nВремя");
  ASSERT_NE(head, std::string::npos) << reverse;
  const std::string heading = reverse.substr(head + 1, reverse.find('\n', head + 1) - head - 1);
  const std::size_t row_at = head + 1 + heading.size() + 1;
  const std::string row = reverse.substr(row_at, reverse.find('\n', row_at) - row_at);
  auto column_after = [](const std::string& s, std::size_t bytes) {  // characters before s[bytes]
    std::size_t n = 0;
    for (std::size_t i = 0; i < bytes; ++i) n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    return n;
  };
  const std::vector<std::string> cells = words(row);  // time, serial, logged by, line, their line...
  ASSERT_GE(cells.size(), 4u) << row;
  const std::size_t serial_end = row.find(cells[1], 4) + cells[1].size();
  const std::size_t line_end = row.find(" " + cells[3] + "  ", row.find(cells[2])) + 1 + cells[3].size();
  EXPECT_EQ(column_after(heading, heading.find("Номер") + std::string("Номер").size()), serial_end)
      << heading << "\n"
      << row;
  EXPECT_EQ(column_after(heading, heading.find("Стр.") + std::string("Стр.").size()), line_end)
      << heading << "\n"
      << row;
}

// The page at a desktop's width and a phone's, in both languages: nothing of it lies beyond the window's
// right edge (the ranking's last columns, the score, are read without scrolling sideways; on a phone the
// table scrolls within itself). The page is measured inside a frame of that width.
TEST(JudgeLanguage, ThePageKeepsToTheWindowsWidthInBothLanguages) {
  for (const char* lang : {"ru", "en"}) {
    report_test::TempDir tmp;
    judge_a_contest(tmp, {"--lang", lang, "--date", "2026-12-20"});
    for (int width : {1280, 390}) {
      report_test::write_file(
          tmp.path() / "frame.html",
          "<!DOCTYPE html><html><body style=\"margin:0\"><iframe src=\"out/results.html\" "
          "style=\"border:0;width:" +
              std::to_string(width) +
              "px;height:900px\" onload=\"var d = this.contentDocument.documentElement; "
              "document.getElementById('size').textContent = d.scrollWidth + ' ' + d.clientWidth;\">"
              "</iframe><p id=\"size\"></p></body></html>");
      report_test::Run page = chromium_on(tmp, "--dump-dom", "frame.html",
                                          {"--allow-file-access-from-files", "--window-size=1400,1000"});
      ASSERT_EQ(page.status, 0) << page.err;
      const std::size_t at = page.out.find("<p id=\"size\">");
      ASSERT_NE(at, std::string::npos) << page.out;
      int scroll = 0, client = 0;
      ASSERT_EQ(std::sscanf(page.out.c_str() + at + 13, "%d %d", &scroll, &client), 2) << page.out.substr(at);
      EXPECT_GT(client, 0);
      EXPECT_LE(scroll, client) << lang << " at " << width << " pixels";
    }
  }
}

TEST(JudgeLanguage, TheRussianPageInChromiumAndOnPaper) {
  report_test::TempDir tmp;
  judge_a_contest(tmp, {"--lang", "ru", "--date", "2026-12-20"});
  report_test::Run page = chromium_on(tmp, "--dump-dom");
  ASSERT_EQ(page.status, 0) << page.err;
  EXPECT_NE(page.out.find("<html lang=\"ru\">"), std::string::npos);
  for (const char* text :
       {"<h1>Итоги соревнования</h1>", "20.12.2026", "<h2>Итоговая таблица</h2>",
        "<th class=\"n\">Место</th>", "<th>Позывной</th>", "<h2>Связи за каждые десять минут</h2>",
        "заявлено", " %</td>", "связей за десять минут</title>"})
    EXPECT_NE(page.out.find(text), std::string::npos) << text;
  EXPECT_EQ(page.out.find("in ten minutes"), std::string::npos) << "a chart's title left in English";
  const std::string pdf = (tmp.path() / "results.pdf").string();
  report_test::Run printed = chromium_on(tmp, "--print-to-pdf=" + pdf);
  ASSERT_EQ(printed.status, 0) << printed.err;
  report_test::Run text = report_test::run_program(on_path("pdftotext"), {"-layout", pdf, "-"}, {});
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* words : {"Итоги соревнования", "Итоговая таблица", "Место", "Результат", "20.12.2026"})
    EXPECT_NE(text.out.find(words), std::string::npos) << words << "\n" << text.out.substr(0, 2000);
}
