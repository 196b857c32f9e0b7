#include "report/import/adif_reader.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/messages.h"
#include "base/phrase.h"
#include "base/text_format.h"
#include "report/import/text_lines.h"

namespace report::import {

namespace {

// One piece of the ADI text: a field with its value, the end of the header or of a record.
struct Tag {
  enum Kind { field, eoh, eor } kind = field;
  std::string_view name;  // as written, in either case
  std::string_view value;
  std::size_t offset = 0;  // where its "<" stands
};

std::size_t line_at(std::string_view bytes, std::size_t offset, std::size_t& counted_to, std::size_t& line) {
  line += count_lines_ends(bytes.substr(counted_to, offset - counted_to));
  counted_to = offset;
  return line;
}

class Scanner {
 public:
  explicit Scanner(std::string_view bytes) : bytes_(bytes) {}

  // The next tag from pos on; false at the end of the input. A "<" that begins no tag of ADIF's form is
  // an error (error() then says where and why), except in the header's free text while `in_text`.
  bool next(Tag& tag, bool in_text) {
    for (;;) {
      if (scan(tag)) return true;
      if (error_.empty() || !in_text) return false;
      error_ = {};
      pos_ = failed_at_ + 1;
    }
  }

  const base::Phrase& error() const { return error_; }
  std::size_t line_of(std::size_t offset) { return line_at(bytes_, offset, counted_to_, line_); }

 private:
  bool scan(Tag& tag) {
    std::size_t lt = bytes_.find('<', pos_);
    if (lt == std::string_view::npos) return false;
    std::size_t gt = bytes_.find('>', lt);
    if (gt == std::string_view::npos) return fail(lt, base::Phrase::message(N_("a \"<\" without its \">\"")));
    std::string_view inside = bytes_.substr(lt + 1, gt - lt - 1);
    tag = Tag{};
    tag.offset = lt;
    std::size_t colon = inside.find(':');
    tag.name = inside.substr(0, colon);
    if (colon == std::string_view::npos) {
      const bool eoh = same_upper(tag.name, "EOH");
      if (eoh || same_upper(tag.name, "EOR")) {
        tag.kind = eoh ? Tag::eoh : Tag::eor;
        pos_ = gt + 1;
        return true;
      }
      return fail(lt, base::Phrase([inside = std::string(inside)](const base::Tr& tr) {
                    return base::format(tr("<%s> is neither a field <NAME:LENGTH>value nor <EOH> or <EOR>"),
                                        inside.c_str());
                  }));
    }
    std::string_view len = inside.substr(colon + 1);
    len = len.substr(0, len.find(':'));  // a type indicator may follow
    if (tag.name.empty() || len.empty() || len.size() > 7 ||
        len.find_first_not_of("0123456789") != std::string_view::npos)
      return fail(lt, base::Phrase([inside = std::string(inside)](const base::Tr& tr) {
                    return base::format(tr("<%s> has no name or no length in digits"), inside.c_str());
                  }));
    std::size_t n = 0;
    for (char d : len) n = n * 10 + static_cast<std::size_t>(d - '0');
    if (n > bytes_.size() - gt - 1)
      return fail(lt, base::Phrase([name = upper_ascii(tag.name), n](const base::Tr& tr) {
                    return base::format(tr("field %s's length %zu runs past the end of the file"),
                                        name.c_str(), n);
                  }));
    tag.value = bytes_.substr(gt + 1, n);
    pos_ = gt + 1 + n;
    return true;
  }

  bool fail(std::size_t offset, base::Phrase why) {
    failed_at_ = offset;
    error_ = base::Phrase([line = line_of(offset), why = std::move(why)](const base::Tr& tr) {
      return base::format(tr("line %zu: %s"), line, why.in(tr).c_str());
    });
    return false;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0, failed_at_ = 0;
  base::Phrase error_;
  std::size_t counted_to_ = 0, line_ = 1;
};

// The fields a record's contact is read from.
enum Known {
  CALL,
  TIME_ON,
  STX_STRING,
  STX,
  SRX_STRING,
  SRX,
  QSO_DATE,
  STATION_CALLSIGN,
  OPERATOR,
  MY_NAME,
  kKnown
};
constexpr std::array<std::string_view, kKnown> kKnownNames = {
    "CALL", "TIME_ON",  "STX_STRING",       "STX",      "SRX_STRING",
    "SRX",  "QSO_DATE", "STATION_CALLSIGN", "OPERATOR", "MY_NAME"};

// A record's known fields, each name looked at once as it comes; the first of a name repeated counts.
struct Record {
  std::array<std::string_view, kKnown> value{};
  std::array<bool, kKnown> seen{};
  std::size_t fields = 0;  // of any name

  bool empty() const { return fields == 0; }
  void clear() { *this = Record{}; }
  void add(std::string_view name, std::string_view v) {
    ++fields;
    for (std::size_t k = 0; k < kKnown; ++k)
      if (!seen[k] && same_upper(name, kKnownNames[k])) {
        seen[k] = true;
        value[k] = v;
        return;
      }
  }
};

std::string_view value_of(const Record& r, Known name) {
  return r.seen[name] ? trim(r.value[name]) : std::string_view();
}

std::string_view value_of(const Record& r, Known name, Known instead) {
  return r.seen[name] ? trim(r.value[name]) : value_of(r, instead);
}

bool has(const Record& r, Known name) {
  return r.seen[name];
}

void take_record(SourceLog& log, const Record& r, std::size_t line) {
  SourceQso& q = log.qsos.emplace_back();
  q.line = line;
  q.call = std::string(value_of(r, CALL));
  std::string_view time = value_of(r, TIME_ON);
  // HHMMSS: the log counts minutes, so the seconds go.
  q.time = std::string(time.size() == 6 ? time.substr(0, 4) : time);
  q.sent = std::string(value_of(r, STX_STRING, STX));
  q.received = std::string(value_of(r, SRX_STRING, SRX));
  q.date = std::string(value_of(r, QSO_DATE));
  if (time.empty()) q.refused = base::Phrase::message(N_("no time: the record has no TIME_ON"));

  const bool station = has(r, STATION_CALLSIGN);
  std::string_view call = value_of(r, station ? STATION_CALLSIGN : OPERATOR);
  const char* call_name = station ? "STATION_CALLSIGN" : "OPERATOR";
  if (!call.empty()) {
    if (!log.call.given()) {
      log.call = {std::string(call), line};
    } else if (!same_ignoring_case(call, log.call.text)) {
      log.refused.push_back(
          {line, base::Phrase([call_name, call = std::string(call), first = log.call](const base::Tr& tr) {
             return base::format(tr("%s \"%s\" differs from \"%s\" on line %zu"), call_name, call.c_str(),
                                 first.text.c_str(), first.line);
           })});
    }
  }
  if (std::string_view op = value_of(r, OPERATOR); station && !op.empty()) {
    bool known = std::any_of(log.operators.begin(), log.operators.end(),
                             [&](const SourceValue& v) { return same_ignoring_case(op, v.text); });
    if (!known) log.operators.push_back({std::string(op), line});
  }
  if (std::string_view name = value_of(r, MY_NAME); !name.empty() && !log.name.given())
    log.name = {std::string(name), line};
}

}  // namespace

namespace {

bool holds_eoh(std::string_view bytes) {
  for (std::size_t i = bytes.find('<'); i != std::string_view::npos; i = bytes.find('<', i + 1))
    if (same_upper(bytes.substr(i, 5), "<EOH>")) return true;
  return false;
}

}  // namespace

bool looks_like_adif(std::string_view bytes) {
  std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return (first != std::string_view::npos && bytes[first] == '<') || holds_eoh(bytes);
}

SourceLog read_adif(std::string_view bytes) {
  SourceLog log;
  log.format = Format::adif;
  Scanner scan(bytes);
  // ADIF's rule is that a file not beginning with "<" begins with a header; writers that put a header of
  // fields alone before <EOH> are many, so whatever stands before an <EOH> is taken as the header.
  bool header = holds_eoh(bytes);
  Record record;
  std::size_t record_line = 0;
  Tag tag;
  bool any = false;
  while (scan.next(tag, header)) {
    any = true;
    if (tag.kind == Tag::eoh) {
      if (!header) {
        log.error = base::Phrase([line = scan.line_of(tag.offset)](const base::Tr& tr) {
          return base::format(tr("line %zu: <EOH> where no header was begun"), line);
        });
        return log;
      }
      header = false;
      continue;
    }
    if (header) continue;  // the header's fields (ADIF_VER, PROGRAMID, ...) hold nothing the log keeps
    if (tag.kind == Tag::eor) {
      if (!record.empty()) take_record(log, record, record_line);
      record.clear();
      continue;
    }
    if (record.empty()) record_line = scan.line_of(tag.offset);
    record.add(tag.name, tag.value);
  }
  if (!scan.error().empty()) {
    log.error = scan.error();
    return log;
  }
  if (!any) {
    log.error = base::Phrase::message(N_("no ADIF field (<NAME:LENGTH>value) in it"));
    return log;
  }
  if (!record.empty()) {
    SourceQso q;
    q.line = record_line;
    q.refused = base::Phrase::message(N_("the file ends inside this record: no <EOR> after it"));
    log.qsos.push_back(std::move(q));
  }
  return log;
}

}  // namespace report::import
