// serve_fixture DIR: writes the report files the browser test uploads into DIR: RK3A.log, a report with
// a broken relay chain and a dupe (so the page has findings to show), and bad.log, no report at all.
#include <cstdio>
#include <string>

#include "tests/serve/serve_reports.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: serve_fixture DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  report_test::write_file(dir + "/RK3A.log", serve_test::report_of("RK3A", {"001 1200 RK3B 000001 000001",
                                                                            "002 1203 RK3C 002001 001099",
                                                                            "003 1204 RK3B 001003 001003"}));
  report_test::write_file(dir + "/bad.log", "not a report\n");
  return 0;
}
