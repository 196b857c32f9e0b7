// The log file's codec on bytes in memory: what decode makes of well-formed and damaged files, what
// encode writes, the test that a file was written with another key, and the loader fuzzer's seed files
// through both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "logfile/codec.h"
#include "logfile/key.h"

namespace {

using logfile::decode;
using logfile::encode;
using logfile::Fault;
using logfile::Key;
using logfile::Line;
using logfile::Report;

const Key kKey = logfile::key_of(logfile::kBuiltinKey);
const Key kOther = logfile::key_of("QzKqWmPj");  // the built-in key but its first byte

std::string scrambled(std::string l, const Key& key = kKey) {
  for (std::size_t k = 0; k < 8 && k < l.size(); ++k) l[k] = static_cast<char>(l[k] ^ key.bytes[k]);
  return l;
}

Line line_of(const std::string& text) {
  Line l;
  std::fill(l.text.begin(), l.text.end(), ' ');
  std::memcpy(l.text.data(), text.data(), std::min(text.size(), l.text.size()));
  return l;
}

std::vector<std::string> texts(const Report& r) {
  std::vector<std::string> out;
  for (const Line& l : r.lines) out.emplace_back(l.view());
  return out;
}

// Records of member names with a LF inside member 2's (stored as CR LF), and the three entry strings.
std::string records() {
  std::string r(logfile::kRecordsSize, '\0');
  r.replace(0, 6, "Ivanov");
  r.replace(166, 7, "Pet\nrov");
  r.replace(332 + 80, 8, "12.05.80");
  return r;
}
std::string dos(const std::string& s) {
  std::string out;
  for (char ch : s) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return out;
}
const std::string kHead =
    dos(records()) + "Call sign:      RK3A \r\nPoints:           3 \r\nPosition:          7 \r\n";

const std::string L1 = "001 1200 UA3A 599001 599001", L2 = "002 1201 RK3A 599002 001002",
                  L3 = "003 2359 DL1X 579123 002003";

std::string file_of(const std::vector<std::string>& stored) {
  std::string f = kHead;
  for (const std::string& l : stored) f += l + "\r\n";
  return f;
}

TEST(Decode, FilesWellFormedAndDamaged) {
  const std::string pad(27, ' ');
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t record_bytes;
    int entries;
    std::vector<std::string> lines;
  } cases[] = {
      {"scrambled, plain, short, long, empty lines",
       file_of({scrambled(L1), L2, scrambled(L3 + " remark"), scrambled("004 12"), ""}),
       498,
       3,
       {L1, L2, L3, "004 12" + pad.substr(6), pad}},
      {"CR anywhere dropped, 0x1A ends the data",
       kHead + scrambled(L1) + "\r\r\n" + scrambled("002 1201 R").insert(10, "\r") + "K\x1A" + scrambled(L3),
       498,
       3,
       {L1, "002 1201 RK" + pad.substr(11)}},
      {"a NUL is read as a blank",
       file_of({scrambled(L1).replace(10, 1, 1, '\0')}),
       498,
       3,
       {"001 1200 U 3A 599001 599001"}},
      {"ends inside the records", kHead.substr(0, 200), 199, 0, {}},  // its CR dropped
      {"ends after the call sign string", kHead.substr(0, 500 + 22), 498, 1, {}},
      {"ends after the position string", kHead, 498, 3, {}},
      {"nothing but CR after the strings", kHead + "\r\r", 498, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logfile::Decoded d = decode(c.bytes, kKey);
    EXPECT_EQ(d.record_bytes, c.record_bytes);
    EXPECT_EQ(d.entries, c.entries);
    EXPECT_EQ(texts(d.report), c.lines);
    EXPECT_EQ(d.fault, Fault::none);
    std::string members(reinterpret_cast<const char*>(d.report.members.data()), logfile::kRecordsSize);
    EXPECT_EQ(members.substr(0, c.record_bytes), records().substr(0, c.record_bytes));
    EXPECT_EQ(members.substr(c.record_bytes), std::string(logfile::kRecordsSize - c.record_bytes, '\0'));
  }
  logfile::Decoded d = decode(cases[0].bytes, kKey);
  EXPECT_EQ(d.report.call, "Call sign:      RK3A ");
  EXPECT_EQ(logfile::team_call(d.report), "RK3A");
  EXPECT_EQ(d.report.position, "Position:          7 ");
  const std::size_t lengths[] = {27, 27, 34, 6, 0};
  const bool plain[] = {false, true, false, false, false};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(d.report.lines[i].stored_length, lengths[i]) << i;
    EXPECT_EQ(d.report.lines[i].stored_plain, plain[i]) << i;
  }
}

TEST(Decode, EntryStringsKeepTheirLinesBytesWithinTheirBuffers) {
  // 60, 50 and 40 characters: 38, 33 and 24 are kept and the rest of each line skipped; a NUL stays.
  const std::string recs(logfile::kRecordsSize, 'x');
  std::string nul_call = "Call\0sign";
  nul_call.resize(9);
  logfile::Decoded d = decode(recs + std::string(60, 'C') + "\r\n" + std::string(50, 'R') + "\r\n" +
                                  nul_call + "\r\n" + scrambled(L1) + "\r\n",
                              kKey);
  EXPECT_EQ(d.report.call, std::string(38, 'C'));
  EXPECT_EQ(d.report.rezult, std::string(33, 'R'));
  EXPECT_EQ(d.report.position, nul_call);
  EXPECT_EQ(texts(d.report), std::vector<std::string>{L1});
  EXPECT_EQ(encode(d.report, kKey).bytes, recs + std::string(38, 'C') + "\r\n" + std::string(33, 'R') +
                                              "\r\nCall\r\n" + scrambled(L1) + "\r\n");
}

TEST(Encode, WritesTheProgramsBytesAndStoresPlainWhatTheKeyCannotScramble) {
  Report r = decode(file_of({scrambled(L1), L2, scrambled(L3)}), kKey).report;
  logfile::Encoded e = encode(r, kKey);
  EXPECT_EQ(e.bad_line, -1);
  EXPECT_EQ(e.bytes, file_of({scrambled(L1), scrambled(L2), scrambled(L3)}));  // the plain line scrambled

  // Entry strings end at their first NUL or LF and within their buffers.
  r.call = std::string("Call sign:      RK3A \0junk", 26);
  r.rezult = "Points: 3\nmore";
  r.position = std::string(40, 'P');
  EXPECT_EQ(encode(r, kKey).bytes, dos(records()) + "Call sign:      RK3A \r\nPoints: 3\r\n" +
                                       std::string(27, 'P') + "\r\n" + scrambled(L1) + "\r\n" +
                                       scrambled(L2) + "\r\n" + scrambled(L3) + "\r\n");

  struct Case {
    std::string text;
    int bad_line;  // -1: stored plain, reads back the same
  } cases[] = {
      {std::string(L2).replace(5, 1, 1, static_cast<char>(kKey.bytes[5] ^ '\n')), -1},
      {std::string(L2).replace(3, 1, 1, static_cast<char>(kKey.bytes[3] ^ '\r')), -1},
      {std::string(L2).replace(7, 1, 1, static_cast<char>(kKey.bytes[7] ^ 0x1A)), -1},
      {std::string(L2).replace(1, 1, 1, static_cast<char>(kKey.bytes[1])), -1},       // scrambled to a NUL
      {std::string(L2).replace(0, 1, 1, static_cast<char>(kKey.bytes[0])), 1},        // no digit first
      {std::string(L2).replace(0, 1, 1, static_cast<char>(kKey.bytes[0] ^ '7')), 1},  // scrambled to a digit
      {std::string(L2).replace(12, 1, 1, '\0'), 1},                                   // a NUL in either form
      {std::string(L2).replace(20, 1, 1, '\n'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    Report one = r;
    one.lines = {line_of(L1), line_of(c.text), line_of(L3)};
    logfile::Encoded got = encode(one, kKey);
    EXPECT_EQ(got.bad_line, c.bad_line);
    if (c.bad_line < 0) {
      EXPECT_NE(got.bytes.find("\r\n" + c.text + "\r\n" + scrambled(L3) + "\r\n"), std::string::npos);
      logfile::Decoded back = decode(got.bytes, kKey);
      EXPECT_EQ(back.fault, Fault::none);
      EXPECT_EQ(texts(back.report), texts(one));
      EXPECT_TRUE(back.report.lines[1].stored_plain);
    } else {
      // The bytes keep everything, the bad line scrambled as it stands, for a recovery file.
      EXPECT_NE(got.bytes.find(scrambled(L3)), std::string::npos);
    }
  }
}

TEST(OtherKey, FewerThanHalfOfTheScrambledLinesReadAsTheirOwn) {
  const std::string bad = "017 1261 UA3A 599001 599001";  // neither its own number nor a valid time
  struct Case {
    const char* what;
    std::vector<std::string> stored;
    Fault fault;
  } cases[] = {
      {"every line its own", {scrambled(L1), scrambled(L2), scrambled(L3)}, Fault::none},
      {"half of them", {scrambled(L1), scrambled(bad)}, Fault::none},
      {"one of three", {scrambled(L1), scrambled(bad), scrambled(bad)}, Fault::other_key},
      {"plain and empty lines do not count", {scrambled(L1), bad, bad, "", scrambled(bad)}, Fault::none},
      {"no scrambled line", {bad, bad}, Fault::none},
      {"lines that unscramble into blanks, as saved empty lines, do not count",
       {scrambled(L1), scrambled(std::string(27, ' ')), scrambled(std::string(8, ' ') + "UA3A")},
       Fault::none},
      {"no line", {}, Fault::none},
      {"a number not its position", {scrambled(L2), scrambled(L1)}, Fault::other_key},
      {"hour 24", {scrambled("001 2400"), scrambled("002 2400")}, Fault::other_key},
      {"minute 60", {scrambled("001 0060"), scrambled("002 1260")}, Fault::other_key},
      {"no blank after the number", {scrambled("001-1200"), scrambled("002-1200")}, Fault::other_key},
      {"a line of the number alone", {scrambled("001"), scrambled("002")}, Fault::other_key},
      {"written with another first byte", {scrambled(L1, kOther), scrambled(L2, kOther)}, Fault::other_key},
      {"written with a typo in the key",
       {scrambled(L1, logfile::key_of("RyKqWmPj")), scrambled(L2, logfile::key_of("RyKqWmPj"))},
       Fault::other_key},
      {"a key that turns a time digit into another valid one cannot be told",
       {scrambled(L1, logfile::key_of("RzKqWmPk")), scrambled(L2, logfile::key_of("RzKqWmPk"))},
       Fault::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(file_of(c.stored), kKey).fault, c.fault);
  }

  // The number is the position modulo 1000; a file of another key is told before it is too long.
  std::vector<std::string> many;
  char text[28];
  for (int i = 1; i <= 1000; ++i) {
    std::snprintf(text, sizeof text, "%03d 1200 UA3A 599001 599001", i % 1000);
    many.push_back(scrambled(text));
  }
  logfile::Decoded d = decode(file_of(many), kKey);
  EXPECT_EQ(d.fault, Fault::too_many_lines);
  EXPECT_EQ(d.report.lines.size(), 1000u);
  EXPECT_EQ(decode(file_of(many), kOther).fault, Fault::other_key);
}

TEST(OtherKey, EncodeNeverWritesAFileItWouldTakeForAnotherKeys) {
  // Plain lines (a hand-made file) that do not read as their own are loaded, since only scrambled lines
  // count; stored scrambled they would make the file look like one of another key, so they stay plain.
  const std::string bad = "017 1261 UA3A 599001 599001";
  logfile::Decoded d = decode(file_of({scrambled(L1), bad, bad, "9 no line at all"}), kKey);
  ASSERT_EQ(d.fault, Fault::none);
  logfile::Encoded e = encode(d.report, kKey);
  EXPECT_EQ(e.bytes, file_of({scrambled(L1), bad, bad, "9 no line at all" + std::string(11, ' ')}));
  logfile::Decoded back = decode(e.bytes, kKey);
  EXPECT_EQ(back.fault, Fault::none);
  EXPECT_EQ(texts(back.report), texts(d.report));

  // Empty lines of a file, saved, are lines of blanks: they do not make the file look like another key's.
  d = decode(file_of({scrambled(L1), "", "", ""}), kKey);
  e = encode(d.report, kKey);
  EXPECT_EQ(e.bytes, file_of({scrambled(L1), scrambled(std::string(27, ' ')), scrambled(std::string(27, ' ')),
                              scrambled(std::string(27, ' '))}));
  EXPECT_EQ(decode(e.bytes, kKey).fault, Fault::none);

  // While at least half read as their own, every line is scrambled as usual.
  d = decode(file_of({scrambled(L1), bad, scrambled(L3)}), kKey);
  EXPECT_EQ(encode(d.report, kKey).bytes, file_of({scrambled(L1), scrambled(bad), scrambled(L3)}));
}

// Everything a report holds, line by line, as text, so that a difference is readable.
std::string describe(const logfile::Decoded& d) {
  std::string s(reinterpret_cast<const char*>(d.report.members.data()), logfile::kRecordsSize);
  s += "|" + d.report.call + "|" + d.report.rezult + "|" + d.report.position + "|";
  for (const std::string& t : texts(d.report)) s += t + "|";
  return s + std::to_string(static_cast<int>(d.fault));
}

TEST(CodecSeeds, EverySeedOfTheLoaderFuzzerRoundTrips) {
  // Files the program writes come back byte for byte. The others are not in the form the program writes
  // (cut short, lines not of 27 characters, plain lines, a NUL); for them the file encoded from what was
  // decoded decodes to the same report and encodes to itself.
  const std::vector<std::string> not_canonical = {
      "seed-ctrl-z",      "seed-ends-in-records", "seed-ends-mid-line", "seed-nul-and-long-entry",
      "seed-odd-lengths", "seed-plain-lines",     "seed-401-lines"};
  bool any = false;
  for (const auto& e : std::filesystem::directory_iterator(LOGBOOK_SOURCE_DIR "/fuzz/corpus/loadlog")) {
    const std::string name = e.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream f(e.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const logfile::Decoded d = decode(bytes, kKey);
    EXPECT_EQ(d.fault, name == "seed-401-lines" ? Fault::too_many_lines : Fault::none);
    const logfile::Encoded once = encode(d.report, kKey);
    ASSERT_EQ(once.bad_line, -1);
    const bool canonical = std::find(not_canonical.begin(), not_canonical.end(), name) == not_canonical.end();
    EXPECT_EQ(once.bytes == bytes, canonical);
    const logfile::Decoded again = decode(once.bytes, kKey);
    EXPECT_EQ(describe(again), describe(d));
    EXPECT_EQ(encode(again.report, kKey).bytes, once.bytes);
    any = true;
  }
  EXPECT_TRUE(any) << "no seed files";
}

}  // namespace
