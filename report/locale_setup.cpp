#include "report/locale_setup.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace report {

std::string locale_dir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return LOGBOOK_LOCALE_DIR;
  return (exe.parent_path().parent_path() / "share" / "locale").string();
}

void use_the_locale() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_TIME, "C");
  std::setlocale(LC_COLLATE, "C");
  ::bindtextdomain("logbook-report", locale_dir().c_str());
  ::textdomain("logbook-report");
}

}  // namespace report
