#include "logfile/log_name.h"

#include "base/ascii.h"

namespace logfile {

namespace {

bool plain_ascii_safe(unsigned char ch) {
  return con::is_letter(ch) || con::is_digit(ch) || ch == ' ';
}

// The call sign's characters as they stand in a file name: up to four, ending at the value's NUL as a
// typed value ends at its blank (a value loaded from a file may hold a NUL there, with an earlier call
// sign's bytes behind it). An empty value keeps its four places, so that the name is never ".log".
std::string name_chars(const char* call) {
  std::string name(4, '_');
  for (std::size_t i = 0; i < 4; ++i) {
    auto ch = static_cast<unsigned char>(call[16 + i]);
    if (ch == '\0') {
      if (i > 0) name.resize(i);
      break;
    }
    if (plain_ascii_safe(ch)) name[i] = static_cast<char>(ch);
  }
  return name;
}

}  // namespace

std::string log_name(const char* call) {
  std::string name = name_chars(call);
  std::size_t end = name.find_last_not_of(' ');
  if (end != std::string::npos) name.resize(end + 1);
  return name + ".log";
}

std::string old_log_name(const char* call) {
  std::string old = name_chars(call) + ".log";
  return old == log_name(call) ? std::string() : old;
}

}  // namespace logfile
