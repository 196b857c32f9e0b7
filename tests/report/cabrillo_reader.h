// A strict reader of Cabrillo 3.0 logs for the tests, written from the published Cabrillo 3.0
// specification (its header tag list and its QSO: template) and from nothing of our exporter: a log is
// read back by it to prove that another program can take what export writes. Every line must end in
// CR LF; the first is START-OF-LOG: 3.0 and the last END-OF-LOG:; every tag is one the specification
// names (or an X- tag); the CATEGORY- values are those of its lists; each QSO: line holds freq, mo, date,
// time, call sent, exchange sent, call received and exchange received in the template's columns, with
// freq a frequency in kHz below 30 MHz or a band designator from 50 MHz up, as the list allows.
#pragma once
#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace report_test {

struct CabrilloQso {
  std::string freq, mode, date, time, sent_call, sent, call, received;
};

struct CabrilloLog {
  std::vector<std::pair<std::string, std::string>> tags;  // every header line, in order
  std::vector<CabrilloQso> qsos;
  std::vector<std::string> faults;  // "line 12: ..." for everything the specification does not allow

  std::string tag(const std::string& name) const {
    for (const auto& [t, v] : tags)
      if (t == name) return v;
    return {};
  }
};

namespace cabrillo_detail {

inline bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The header tags of Cabrillo 3.0.
inline const std::set<std::string>& tags() {
  static const std::set<std::string> t = {"START-OF-LOG",
                                          "END-OF-LOG",
                                          "CALLSIGN",
                                          "CONTEST",
                                          "CATEGORY-ASSISTED",
                                          "CATEGORY-BAND",
                                          "CATEGORY-MODE",
                                          "CATEGORY-OPERATOR",
                                          "CATEGORY-POWER",
                                          "CATEGORY-STATION",
                                          "CATEGORY-TIME",
                                          "CATEGORY-TRANSMITTER",
                                          "CATEGORY-OVERLAY",
                                          "CERTIFICATE",
                                          "CLAIMED-SCORE",
                                          "CLUB",
                                          "CREATED-BY",
                                          "EMAIL",
                                          "GRID-LOCATOR",
                                          "LOCATION",
                                          "NAME",
                                          "ADDRESS",
                                          "ADDRESS-CITY",
                                          "ADDRESS-STATE-PROVINCE",
                                          "ADDRESS-POSTALCODE",
                                          "ADDRESS-COUNTRY",
                                          "OPERATORS",
                                          "OFFTIME",
                                          "SOAPBOX",
                                          "QSO",
                                          "X-QSO"};
  return t;
}

// The values the lists of Cabrillo 3.0 allow for the CATEGORY- tags our logs use.
inline const std::set<std::string>* category_values(const std::string& tag) {
  static const std::set<std::string> band = {
      "ALL", "160M", "80M", "40M",  "20M",  "15M",  "10M",   "6M",         "4M",
      "2M",  "222",  "432", "902",  "1.2G", "2.3G", "3.4G",  "5.7G",       "10G",
      "24G", "47G",  "75G", "122G", "134G", "241G", "Light", "VHF-3-BAND", "VHF-FM-ONLY"};
  static const std::set<std::string> mode = {"CW", "DIGI", "FM", "RTTY", "SSB", "MIXED"};
  static const std::set<std::string> op = {"SINGLE-OP", "MULTI-OP", "CHECKLOG"};
  static const std::set<std::string> power = {"HIGH", "LOW", "QRP"};
  static const std::set<std::string> station = {
      "DISTRIBUTED",     "FIXED",      "MOBILE", "PORTABLE", "ROVER",   "ROVER-LIMITED",
      "ROVER-UNLIMITED", "EXPEDITION", "HQ",     "SCHOOL",   "EXPLORER"};
  static const std::set<std::string> transmitter = {"ONE", "TWO", "LIMITED", "UNLIMITED", "SWL"};
  if (tag == "CATEGORY-BAND") return &band;
  if (tag == "CATEGORY-MODE") return &mode;
  if (tag == "CATEGORY-OPERATOR") return &op;
  if (tag == "CATEGORY-POWER") return &power;
  if (tag == "CATEGORY-STATION") return &station;
  if (tag == "CATEGORY-TRANSMITTER") return &transmitter;
  return nullptr;
}

// The QSO: line's freq: the frequency in kHz on the bands below 30 MHz, or from 50 MHz up the band's
// designator, never its frequency.
inline bool valid_freq(const std::string& f) {
  static const std::set<std::string> designators = {"50",   "70",   "144",  "222",  "432",  "902",
                                                    "1.2G", "2.3G", "3.4G", "5.7G", "10G",  "24G",
                                                    "47G",  "75G",  "122G", "134G", "241G", "LIGHT"};
  if (designators.count(f) > 0) return true;
  if (!all_digits(f) || f.size() > 5) return false;
  const int khz = std::stoi(f);
  return khz >= 1800 && khz <= 29700;
}

inline bool valid_date(const std::string& d) {
  return d.size() == 10 && d[4] == '-' && d[7] == '-' && all_digits(d.substr(0, 4)) &&
         all_digits(d.substr(5, 2)) && all_digits(d.substr(8, 2)) && d.substr(5, 2) >= "01" &&
         d.substr(5, 2) <= "12" && d.substr(8, 2) >= "01" && d.substr(8, 2) <= "31";
}

inline bool valid_time(const std::string& t) {
  return t.size() == 4 && all_digits(t) && t.substr(0, 2) <= "23" && t.substr(2, 2) <= "59";
}

// "QSO: " and then the template's columns, each starting where the one before ended plus a blank:
// freq 5 (right-aligned), mo 2, date 10, time 4, call 13, exch 6, call 13, exch 6.
inline void qso(const std::string& where, std::string_view body, CabrilloLog& log) {
  struct Column {
    std::size_t width;
    std::string CabrilloQso::*field;
  };
  const Column columns[] = {{5, &CabrilloQso::freq},  {2, &CabrilloQso::mode},       {10, &CabrilloQso::date},
                            {4, &CabrilloQso::time},  {13, &CabrilloQso::sent_call}, {6, &CabrilloQso::sent},
                            {13, &CabrilloQso::call}, {6, &CabrilloQso::received}};
  CabrilloQso q;
  std::size_t at = 0;
  for (const Column& c : columns) {
    std::string_view cell = body.substr(std::min(at, body.size()), c.width);
    std::string text(cell);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    q.*c.field = text;
    at += c.width;
    if (at < body.size() && body[at] != ' ')
      log.faults.push_back(where + "the column ending at " + std::to_string(at + 5) + " runs on");
    ++at;
  }
  if (!valid_freq(q.freq)) log.faults.push_back(where + "freq \"" + q.freq + "\" is not in the list");
  if (std::set<std::string>{"CW", "PH", "FM", "RY", "DG"}.count(q.mode) == 0)
    log.faults.push_back(where + "mo \"" + q.mode + "\" is not CW, PH, FM, RY or DG");
  if (!valid_date(q.date)) log.faults.push_back(where + "date \"" + q.date + "\" is not yyyy-mm-dd");
  if (!valid_time(q.time)) log.faults.push_back(where + "time \"" + q.time + "\" is not hhmm");
  for (const std::string* call : {&q.sent_call, &q.call})
    if (call->empty() || call->find(' ') != std::string::npos)
      log.faults.push_back(where + "call \"" + *call + "\" is not one word");
  for (const std::string* exch : {&q.sent, &q.received})
    if (exch->empty() || exch->find(' ') != std::string::npos)
      log.faults.push_back(where + "exchange \"" + *exch + "\" is not one word");
  log.qsos.push_back(q);
}

}  // namespace cabrillo_detail

inline CabrilloLog read_cabrillo(const std::string& text) {
  using namespace cabrillo_detail;
  CabrilloLog log;
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      log.faults.push_back("the last line does not end in CR LF");
      end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string where = "line " + std::to_string(i + 1) + ": ";
    const std::string& line = lines[i];
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
      log.faults.push_back(where + "a bare CR or LF");
    if (std::any_of(line.begin(), line.end(), [](char c) { return c < ' ' || c > '~'; }))
      log.faults.push_back(where + "not printable ASCII");
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      log.faults.push_back(where + "no TAG:");
      continue;
    }
    const std::string tag = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    if (!value.empty() && value[0] != ' ') log.faults.push_back(where + "no blank after " + tag + ":");
    if (!value.empty()) value.erase(0, 1);
    if (tags().count(tag) == 0 && tag.rfind("X-", 0) != 0) log.faults.push_back(where + tag + " is no tag");
    if (i == 0 && (tag != "START-OF-LOG" || value != "3.0"))
      log.faults.push_back(where + "the log does not begin with START-OF-LOG: 3.0");
    if (i + 1 == lines.size() && tag != "END-OF-LOG")
      log.faults.push_back(where + "the log does not end with END-OF-LOG:");
    if (tag == "QSO") {
      qso(where, value, log);
      continue;
    }
    if (const std::set<std::string>* values = category_values(tag); values && values->count(value) == 0)
      log.faults.push_back(where + tag + ": " + value + " is not in the list");
    if (tag == "CLAIMED-SCORE" && !all_digits(value))
      log.faults.push_back(where + "CLAIMED-SCORE not a number");
    log.tags.emplace_back(tag, value);
  }
  return log;
}

}  // namespace report_test
