// The results page in a real browser: headless Chromium loads results.html of a simulated contest judged by
// the real binary and dumps its DOM, in which the ranking rows and the charts are found.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "logfile/codec.h"
#include "tests/report/contest_sim.h"
#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

namespace fs = std::filesystem;

std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0;;) {
    std::size_t end = dirs.find(':', start);
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

TEST(JudgePage, ChromiumShowsTheRankingRowsAndTheCharts) {
  const std::string chromium = on_path("chromium");
  ASSERT_FALSE(chromium.empty()) << "Chromium is not installed (make test installs it)";

  report_test::TempDir tmp;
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
  report_test::Run judged = report_test::run_report({"judge", "--out", "out", "reports"}, here);
  ASSERT_EQ(judged.status, 0) << judged.err;

  report_test::TempDir profile;
  std::vector<std::string> args = {"--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile.path().string()};
  if (::geteuid() == 0) args.push_back("--no-sandbox");  // Chromium refuses to run as root with its sandbox
  args.push_back("--dump-dom");
  args.push_back("file://" + (tmp.path() / "out/results.html").string());
  report_test::RunOptions browser = here;
  browser.env["HOME"] = profile.path().string();
  report_test::Run page = report_test::run_program(chromium, args, browser);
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

}  // namespace
