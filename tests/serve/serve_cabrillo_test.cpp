// The log robot takes a Cabrillo log beside report files: the importer's findings and check's on the
// page, the original file stored, current/CALL.log the imported report, which the judge then reads.
#include <gtest/gtest.h>

#include "logfile/codec.h"
#include "logfile/key.h"
#include "report/serve/sha256.h"
#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"
#include "tests/serve/serve_harness.h"

namespace {

using report_test::read_file;
using serve_test::Server;

const std::string kCabrillo =
    "START-OF-LOG: 3.0\r\nCALLSIGN: RK3A\r\nCLAIMED-SCORE: 3\r\n"
    "QSO: 7000 CW 2027-01-02 0901 RK3A 000001 RK3B 000001\r\n"
    "QSO: 7000 CW 2027-01-02 0903 RK3A 001002 UA3ABC 000007\r\n"
    "X-QSO: 7000 CW 2027-01-02 0904 RK3A 007003 RK3C 000001\r\n"
    "QSO: 7000 CW 2027-01-02 0905 RK3A 007003 RK3C 002001\r\n"
    "END-OF-LOG:\r\n";

TEST(ServeCabrillo, ACabrilloUploadIsCheckedStoredAndCurrentHoldsTheImportedReport) {
  report_test::TempDir dir;
  const std::string data = (dir.path() / "data").string();
  {
    // The inner scope ends this server before current/ is read and before a second one opens the
    // same directory, which a running server keeps to itself.
    Server server(data);
    ASSERT_TRUE(server.running()) << server.err();
    auto res = server.upload(kCabrillo, "rk3a.cbr");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    const std::string text = serve_test::page_text(res->body);
    EXPECT_EQ(serve_test::between(res->body, "<td id=\"team\">", "<"), "RK3A");
    EXPECT_NE(text.find("RK3A.cbr:5: error: refused: Call \"UA3ABC\" does not fit the log's 4-character Call "
                        "field"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("RK3A.cbr:6: warning: ignored: X-QSO: line"), std::string::npos) << text;
    EXPECT_NE(text.find("RK3A.log:2: error: "), std::string::npos) << "check's own finding of the blank Call";
    // The stored name is the hash of the bytes as uploaded, not of the imported report, and ends
    // in .log although the upload was called rk3a.cbr.
    const std::string sha = report::serve::sha256_hex(kCabrillo);
    EXPECT_EQ(read_file(data + "/files/" + sha + ".log"), kCabrillo) << "the original is kept";
    EXPECT_EQ(server.stop(), 0);
  }
  const std::string current = read_file(data + "/current/RK3A.log");
  logfile::Decoded d = logfile::decode(current, logfile::key_of(logfile::kBuiltinKey));
  // Four contact lines give three: the refused Call leaves a line with a blank field, the X-QSO:
  // line leaves none, so 0905 becomes contact 003.
  ASSERT_EQ(d.report.lines.size(), 3u);
  EXPECT_EQ(d.report.lines[0].view(), "001 0901 RK3B 000001 000001");
  // Six spaces follow 0903: a separator, four blank Call characters and a separator.
  EXPECT_EQ(d.report.lines[1].view().substr(0, 14), "002 0903      ");
  // Cabrillo has Sent before Received and the report the reverse, so 007003 and 002001 change
  // places.
  EXPECT_EQ(d.report.lines[2].view(), "003 0905 RK3C 002001 007003");
  // Started again, the robot leaves current/ as it is: the imported report is what the row stands for.
  {
    Server again(data);
    ASSERT_TRUE(again.running()) << again.err();
    EXPECT_EQ(again.stop(), 0);
  }
  EXPECT_EQ(read_file(data + "/current/RK3A.log"), current);
  // The judge reads current/ as it reads any report file.
  report_test::Run judged =
      report_test::run_report({"judge", "--out", (dir.path() / "out").string(), data + "/current"});
  EXPECT_EQ(judged.status, 0) << judged.err;
}

TEST(ServeCabrillo, ACabrilloLogThatCannotBeReadIsRefusedWithTheImportersReason) {
  report_test::TempDir dir;
  Server server((dir.path() / "data").string());
  ASSERT_TRUE(server.running()) << server.err();
  auto cut = server.upload("START-OF-LOG: 3.0\r\nCALLSIGN: RK3A\r\n", "rk3a.cbr");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->status, 422);
  EXPECT_NE(serve_test::page_text(cut->body).find("This Cabrillo log cannot be read: no END-OF-LOG: line"),
            std::string::npos)
      << cut->body;
  // The END-OF-LOG: line takes this log past the refusal above, so the reason given is the absent
  // call sign.
  auto nameless = server.upload("START-OF-LOG: 3.0\r\nEND-OF-LOG:\r\n", "x.cbr");
  ASSERT_TRUE(nameless);
  EXPECT_EQ(nameless->status, 422);
  EXPECT_NE(serve_test::page_text(nameless->body).find("names no team call sign"), std::string::npos);
}

}  // namespace
