// Only this file includes terminfo's header: it defines macros with everyday names (lines, columns, ...).
#include "console/term_caps.h"

#include <term.h>

#include "console/keys.h"

namespace con {

namespace {

std::string str_cap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

int num_cap(const char* name) {
  return tigetnum(name);
}
bool flag_cap(const char* name) {
  return tigetflag(name) > 0;
}

// Padding ($<5>, $<2*/>) is for terminals long gone; modern ones need none and must not see it.
std::string strip_padding(const char* s) {
  std::string out;
  if (s == nullptr) return out;
  for (; *s; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = s + 2;
      while (*end && *end != '>') ++end;
      if (*end == '>') {
        s = end;
        continue;
      }
    }
    out.push_back(*s);
  }
  return out;
}

struct KeyCap {
  const char* name;
  u16 key;
};
constexpr KeyCap kKeyCaps[] = {
    {"kcuu1", kUp},    {"kcud1", kDown},    {"kcub1", kLeft}, {"kcuf1", kRight}, {"khome", kHome},
    {"kend", kEnd},    {"kpp", kPgUp},      {"knp", kPgDn},   {"kich1", kIns},   {"kdch1", kDel},
    {"kf1", kF1},      {"kf2", kF2},        {"kf3", kF3},     {"kf4", kF4},      {"kf5", kF5},
    {"kf6", kF6},      {"kf7", fkey(7)},    {"kf8", fkey(8)}, {"kf9", fkey(9)},  {"kf10", kF10},
    {"kUP5", kCtrlUp}, {"kDN5", kCtrlDown}, {"kent", kEnter},
};

// The drawing strings that take no parameters, kept with their padding removed, and those that take
// parameters, kept as terminfo holds them for expand_cap.
struct StrCap {
  const char* name;
  std::string TermCaps::*field;
};
constexpr StrCap kDrawCaps[] = {
    {"sgr0", &TermCaps::sgr0},   {"bold", &TermCaps::bold},   {"blink", &TermCaps::blink},
    {"rev", &TermCaps::rev},     {"cr", &TermCaps::cr},       {"cud1", &TermCaps::cud1},
    {"ind", &TermCaps::ind},     {"ri", &TermCaps::ri},       {"il1", &TermCaps::il1},
    {"dl1", &TermCaps::dl1},     {"clear", &TermCaps::clear}, {"civis", &TermCaps::civis},
    {"cnorm", &TermCaps::cnorm}, {"smcup", &TermCaps::smcup}, {"rmcup", &TermCaps::rmcup},
    {"rmam", &TermCaps::rmam},   {"smam", &TermCaps::smam},   {"op", &TermCaps::op},
    {"bel", &TermCaps::bel},
};
constexpr StrCap kParamCaps[] = {
    {"cuf", &TermCaps::cuf}, {"cub", &TermCaps::cub}, {"hpa", &TermCaps::hpa}, {"csr", &TermCaps::csr}};

// The terminfo name of Shift+F6, which terminals number among their further function keys in two ways:
// those of the xterm kind count twelve keys to a modifier (kf13 is Shift+F1, "\E[1;2P"), so Shift+F6 is kf18
// and their kf16 is Shift+F4; the Linux console (and rxvt) count ten, sending Shift+F1 as F11, so Shift+F3
// is kf13 ("\E[25~") and Shift+F6 is kf16. Null for a terminal of neither kind.
const char* shift_f6_cap(const std::string& kf13) {
  if (kf13 == "\x1b[1;2P") return "kf18";
  if (kf13 == "\x1b[25~") return "kf16";
  return nullptr;
}

}  // namespace

std::string expand_cap(const std::string& cap, int p1, int p2) {
  if (cap.empty()) return {};
  return strip_padding(tiparm(cap.c_str(), p1, p2));
}

bool load_term_caps(const char* term, int fd, TermCaps* caps, std::string* error) {
  if (term == nullptr || *term == '\0') {
    *error = "TERM is not set, so the terminal type is unknown";
    return false;
  }
  int err = 0;
  if (setupterm(term, fd, &err) != 0) {
    *error = err == 0 ? "unknown terminal type '" + std::string(term) + "' (no terminfo entry)"
                      : "the terminfo database cannot be found";
    return false;
  }
  TermCaps c;
  c.cup = str_cap("cup");
  if (c.cup.empty() || flag_cap("hc") || flag_cap("gn")) {
    del_curterm(cur_term);
    *error = "terminal type '" + std::string(term) + "' cannot position the cursor";
    return false;
  }
  c.colors = num_cap("colors");
  std::string setaf = str_cap("setaf"), setab = str_cap("setab");
  if (setaf.empty() || setab.empty()) c.colors = 0;
  if (c.colors >= 8) {
    int n = c.colors >= 16 ? 16 : 8;
    for (int i = 0; i < n; ++i) {
      c.setaf[i] = expand_cap(setaf, i);
      c.setab[i] = expand_cap(setab, i);
    }
  } else {
    c.colors = 0;
  }
  for (const StrCap& k : kDrawCaps) c.*k.field = strip_padding(str_cap(k.name).c_str());
  for (const StrCap& k : kParamCaps) c.*k.field = str_cap(k.name);
  c.auto_margin = flag_cap("am");
  c.wrap_glitch = flag_cap("xenl");
  for (const KeyCap& k : kKeyCaps) {
    std::string s = str_cap(k.name);
    if (!s.empty()) c.keys.emplace_back(s, k.key);
  }
  if (const char* name = shift_f6_cap(str_cap("kf13"))) {
    std::string s = str_cap(name);
    if (!s.empty()) c.keys.emplace_back(s, kShiftF6);
  }
  del_curterm(cur_term);
  *caps = std::move(c);
  return true;
}

}  // namespace con
