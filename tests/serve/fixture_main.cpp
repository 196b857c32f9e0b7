// serve_fixture DIR: writes the report files the browser test uploads into DIR: RK3A.log, a report with
// a broken relay chain, a dupe and claimed points that differ from its contacts (so the page has findings
// about lines and about the file as a whole to show), and bad.log, no report at all.
#include <cstdio>
#include <string>

#include "tests/serve/serve_reports.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: serve_fixture DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  logfile::Report rk3a = report_test::team(
      {"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 001099", "003 1204 RK3B 001003 001003"}, 9);
  report_test::write_file(dir + "/RK3A.log", report_test::file_bytes(rk3a, report_test::builtin_key()));
  report_test::write_file(dir + "/bad.log", "not a report\n");
  return 0;
}
