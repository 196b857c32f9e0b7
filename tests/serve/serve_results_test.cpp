// The robot's results are the command's: 40 teams upload through the robot, one report written with
// another key and one cut short among them; Judge now's results equal, byte for byte, those of
// `logbook-report judge` over the same 40 files in a folder, and no published file names a path of the
// server.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/report/run_report.h"
#include "tests/serve/serve_harness.h"

namespace {

namespace fs = std::filesystem;
using report_test::read_file;
using report_test::TempDir;
using serve_test::between;
using serve_test::report_of;
using serve_test::Server;

std::string call_of(int n) {
  char call[8];
  std::snprintf(call, sizeof call, "T%03d", n);
  return call;
}

// Team n worked the five teams after it; each contact as both sides log it, so that most confirm.
std::string team_report(int n, int teams, const logfile::Key& key) {
  std::vector<std::string> lines;
  for (int k = 1; k <= 5; ++k) {
    int other = (n + k) % teams;
    int minute = (n * 7 + k * 3) % 60;
    char line[40];
    std::snprintf(line, sizeof line, "%03d 12%02d %s %06d %06d", k, minute, call_of(other).c_str(), 1000 + n,
                  1000 + other);
    lines.push_back(line);
  }
  std::vector<std::string_view> views(lines.begin(), lines.end());
  logfile::Report r = report_test::team({});
  for (const std::string& l : lines) r.lines.push_back(report_test::line(l));
  r.call = std::string(con::cp866("Позывной      - ")) + call_of(n) + " ";
  return report_test::file_bytes(r, key);
}

// Each case: 40 teams, T038 in a key that is not its own and T039 cut short, uploaded to a robot and judged
// by the command over the same files with the same options.
void judge_now_equals_the_command(bool own_keys) {
  TempDir dir;
  constexpr int kTeams = 40;
  fs::create_directories(dir.path() / "sent");
  std::string keys_text;
  auto own_key = [](int n) {
    return std::string("QwErTy") + static_cast<char>('A' + n / 26) + static_cast<char>('a' + n % 26);
  };
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  for (int n = 0; n < kTeams; ++n) {
    if (own_keys) keys_text += call_of(n) + ".log " + own_key(n) + "\n";
    logfile::Key key = own_keys ? logfile::key_of(own_key(n).c_str()) : report_test::builtin_key();
    if (n == 38) key = own_keys ? report_test::builtin_key() : logfile::key_of("QwErTyUi");
    std::string bytes = team_report(n, kTeams, key);
    if (n == 39) bytes = bytes.substr(0, 300);  // cut short
    files.emplace_back(call_of(n) + ".log", bytes);
    report_test::write_file((dir.path() / "sent" / files.back().first).string(), bytes);
  }
  std::vector<std::string> options = {"--title", "Field Day 2026", "--date", "2026-06-01"};
  if (own_keys) options.insert(options.end(), {"--keys", dir.put("keys", keys_text)});
  std::string data = (dir.path() / "data").string();
  std::vector<std::string> serve_args = {"--judge-password-file", dir.put("pw", "pw\n"),
                                         "--uploads-per-minute", "0"};
  serve_args.insert(serve_args.end(), options.begin(), options.end());
  Server server(data, serve_args);
  ASSERT_TRUE(server.running()) << server.err();
  for (const auto& [name, bytes] : files) {
    auto res = server.upload(bytes, name);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, name == "T038.log" || name == "T039.log" ? 422 : 200)
        << name << serve_test::page_text(res->body);
  }
  httplib::Headers judge = {httplib::make_basic_authentication_header("judge", "pw")};
  auto page = server.client().Get("/judge/", judge);
  std::string token = between(page->body, "name=\"token\" value=\"", "\"");
  auto run = server.client().Post("/judge/run", judge, httplib::Params{{"token", token}});
  ASSERT_EQ(run->status, 200) << run->body;
  ASSERT_EQ(server.client()
                .Post("/judge/publish", judge, serve_test::form_fields(run->body, "/judge/publish"))
                ->status,
            200);
  server.stop();

  std::vector<std::string> judge_args = {"judge", "--out", "out"};
  judge_args.insert(judge_args.end(), options.begin(), options.end());
  judge_args.push_back("sent");
  report_test::Run command =
      report_test::run_report(judge_args, {.cwd = dir.path().string(), .env = {}, .stdout_path = {}});
  ASSERT_EQ(command.status, 0) << command.err;
  std::string results_txt = read_file(dir.path() / "out/results.txt");
  EXPECT_NE(results_txt.find("Not checked"), std::string::npos) << results_txt;
  EXPECT_NE(results_txt.find("T038"), std::string::npos);
  std::size_t compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path() / "out")) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), dir.path() / "out");
    std::string robot = read_file(fs::path(data) / "results" / rel);
    EXPECT_EQ(robot, read_file(e.path())) << rel;
    EXPECT_EQ(robot.find(dir.path().string()), std::string::npos) << rel << " names a path of the server";
    EXPECT_EQ(robot.find("current/"), std::string::npos) << rel;
    ++compared;
  }
  EXPECT_GE(compared, 4u + 38u);  // results.html, .txt, .csv, the UBN reports
  std::size_t robot_files = 0;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(data) / "results"))
    robot_files += e.is_regular_file();
  EXPECT_EQ(robot_files, compared);
}

TEST(ServeResults, JudgeNowPublishesWhatTheJudgeCommandWritesForTheSameFiles) {
  judge_now_equals_the_command(false);
}

// With a key for each team, a report in a key that is not its team's is that team's, not checked, as the
// command takes it.
TEST(ServeResults, WithEachTeamsOwnKeyJudgeNowPublishesWhatTheJudgeCommandWrites) {
  judge_now_equals_the_command(true);
}

}  // namespace
