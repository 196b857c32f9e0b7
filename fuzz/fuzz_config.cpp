// libFuzzer target: arbitrary bytes as logbook-report's config file and as the judge's keys file. The text
// reader and the whole config path of the program (the file read from disk with its checks, every key and
// value checked against the commands' options) run in process. Whatever the bytes, nothing crashes, an
// entry is one line's name and value, and every message names what it refuses without a control byte of
// the file reaching the terminal. A broken promise aborts with a description, so that libFuzzer keeps the
// input.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/tempdir.h"
#include "report/cmd_check.h"
#include "report/cmd_export.h"
#include "report/cmd_judge.h"
#include "report/cmd_show.h"
#include "report/config_file.h"
#include "report/config_text.h"
#include "report/judge/keys_file.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "fuzz_config: %s\n%.*s\n", what,
               static_cast<int>(text.size() > 2000 ? 2000 : text.size()), text.data());
  std::abort();
}

// No byte below 0x20 but the line end, and no DEL.
void check_shown(const char* what, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if ((b < 0x20 && b != '\n') || b == 0x7F) fail(what, s);
  }
}

void check_text(std::string_view bytes) {
  report::ConfigText t = report::parse_config_text(bytes);
  if (!t.error.empty() && !t.entries.empty()) fail("entries beside an error", t.error);
  if (!t.error.empty() && t.error.rfind("line ", 0) != 0) fail("an error without its line", t.error);
  int last = 0;
  for (const report::ConfigEntry& e : t.entries) {
    if (e.name.empty() || e.name.find_first_of("=\n") != std::string::npos) fail("a name", e.name);
    if (e.value.find('\n') != std::string::npos) fail("a value of more than one line", e.value);
    if (e.line <= last) fail("entries out of order", e.name);
    last = e.line;
  }
}

// The program's own path: the bytes as ./logbook-report.ini of a check run, which reads no report file.
void check_program(std::string_view bytes) {
  {
    FILE* f = std::fopen(report::kConfigFileName, "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ::chmod(report::kConfigFileName, 0600);
  }
  CLI::App app("fuzz", "logbook-report");
  app.require_subcommand(0, 1);
  report::add_config_file(app);
  // The commands own the variables their options fill: kept for the parse.
  const report::Command commands[] = {report::add_show(app), report::add_check(app), report::add_export(app),
                                      report::add_judge(app)};
  const char* argv[] = {"logbook-report", "check", "none.log"};
  std::ostringstream err;
  try {
    report::parse_with_config_file(app, 3, argv, err);
  } catch (const CLI::Error& e) {
    check_shown("a refusal", e.what());
  }
  check_shown("a line on standard error", err.str());
  (void)commands;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The run's own directory, entered for each input and left again: libFuzzer's paths may be relative.
  static const std::string dir = keyfuzz::temp_dir_for_process("fuzz_config");
  static const int start = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.empty() || start < 0 || ::chdir(dir.c_str()) != 0) std::abort();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_text(bytes);
  check_program(bytes);
  if (::fchdir(start) != 0) std::abort();
  report::judge::KeysFile keys = report::judge::parse_keys(bytes, "keys.txt");
  check_shown("a keys file's error", keys.error);
  return 0;
}
