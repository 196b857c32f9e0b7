// File names as the real logbook-report binary writes them: whatever bytes a name holds (an escape
// sequence, a line end, bytes that are no UTF-8), show, check and export write it with those bytes shown
// as \xNN on standard output, in their messages and in the rows they write, never raw.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

using report_test::run_report;
using report_test::RunOptions;

// A name that would retitle an xterm, forge a line of output and break a UTF-8 reader.
const std::string kName = "RK3A\x1b]0;owned\x07\n\xff.log";
const std::string kShown = "RK3A\\x1b]0;owned\\x07\\x0a\\xff.log";

bool raw(const std::string& text) {
  for (char c : {'\x1b', '\x07', '\xff'})
    if (text.find(c) != std::string::npos) return true;
  return false;
}

TEST(FileNames, ControlBytesAndBrokenUtf8AreShownEscapedOnEveryOutput) {
  report_test::TempDir tmp;
  RunOptions in_dir;
  in_dir.cwd = tmp.path();
  tmp.put(kName, report_test::file_bytes(
                     report_test::team({"001 1130 RK3B 000001 000001", "002 1200 RK3C 002001 009002",
                                        "003 1201 ZEBU 000000 000003"})));
  const std::vector<std::string> runs[] = {
      {"show", kName},
      {"show", "--format", "json", kName},
      {"show", "--format", "csv", kName},
      {"check", kName},
      {"export", "--format", "csv", kName},
      {"show", "missing" + kName},
      {"export", "--format", "csv", "-o", "no/dir/" + kName, kName},
  };
  for (const std::vector<std::string>& args : runs) {
    report_test::Run r = run_report(args, in_dir);
    const std::string what = args[0] + " " + args[args.size() - 2];
    EXPECT_FALSE(raw(r.out)) << what << ": " << r.out;
    EXPECT_FALSE(raw(r.err)) << what << ": " << r.err;
    // JSON writes the backslash as \\: the parse below reads the name back.
    if (std::find(args.begin(), args.end(), "json") == args.end()) {
      EXPECT_NE((r.out + r.err).find(kShown), std::string::npos) << what << ":\n" << r.out << r.err;
    }
  }
  report_test::Run json = run_report({"show", "--format", "json", kName}, in_dir);
  EXPECT_EQ(nlohmann::json::parse(json.out)["file"], kShown);
  // check names the file on each finding's line: the line end in the name forges none.
  report_test::Run check = run_report({"check", kName}, in_dir);
  std::size_t lines = 0, named = 0;
  for (std::size_t at = 0; (at = check.out.find('\n', at)) != std::string::npos; ++at) ++lines;
  for (std::size_t at = 0; (at = check.out.find(kShown + ":", at)) != std::string::npos; ++at) ++named;
  EXPECT_EQ(lines, named) << check.out;
}

}  // namespace
