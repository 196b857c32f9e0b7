// What the terminal driver needs to know of a terminal type, read once from terminfo: the strings that
// draw (with parameterless ones already expanded) and the strings its keys send.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "console/types.h"

namespace con {

struct TermCaps {
  int colors = 0;                            // 16 or more: all PC colours; 8: bright as bold/blink; else none
  std::array<std::string, 16> setaf, setab;  // by the terminal's colour number (ANSI order), expanded
  std::string sgr0, bold, blink, rev;
  std::string cup, cuf, cub, hpa;  // parameterised, as terminfo holds them
  std::string cr, cud1;            // carriage return, cursor down
  std::string csr;                 // scroll region, parameterised
  std::string ind, ri;             // scroll the region up or down by one line
  std::string il1, dl1;            // insert or delete one line at the cursor's row
  std::string clear, civis, cnorm, smcup, rmcup, rmam, smam, op;
  std::string bel;                                // the bell
  bool auto_margin = false, wrap_glitch = false;  // am, xenl
  std::vector<std::pair<std::string, u16>> keys;  // key strings by the PC key codes they stand for
};

// Reads the terminfo entry of `term` for the terminal on fd. False, with *error set, when there is no such
// entry or the terminal cannot position its cursor. Keeps no terminfo state behind.
bool load_term_caps(const char* term, int fd, TermCaps* caps, std::string* error);

// A parameterised capability with its parameters filled in and any padding removed.
std::string expand_cap(const std::string& cap, int p1, int p2 = 0);

}  // namespace con
