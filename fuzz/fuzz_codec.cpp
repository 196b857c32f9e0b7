// libFuzzer target: arbitrary bytes as a log file, decoded, encoded and decoded again. The second decode
// must give the same report (the entry strings as far as a file holds them: up to their first NUL), and
// the same fault unless the first decode took the file for one of another key; encoding that report again
// must give the same bytes. An input that begins with an odd byte takes its next eight bytes as the key
// when they make a safe one. Any difference aborts with a description, so that libFuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "logfile/codec.h"
#include "logfile/key.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_codec: %s\n", what);
  std::abort();
}

std::string_view up_to_nul(const std::string& s) {
  return std::string_view(s).substr(0, s.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  logfile::Key key = logfile::key_of(logfile::kBuiltinKey);
  if (size > logfile::kScrambled && (data[0] & 1) != 0) {
    logfile::Key given = logfile::key_of(reinterpret_cast<const char*>(data + 1));
    if (logfile::key_fault(given) < 0) {
      key = given;
      file.remove_prefix(1 + logfile::kScrambled);
    }
  }

  const logfile::Decoded first = logfile::decode(file, key);
  if (first.record_bytes > logfile::kRecordsSize || first.entries < 0 || first.entries > 3)
    fail("decode reports more than the file can hold");
  const logfile::Encoded once = logfile::encode(first.report, key);
  if (once.bad_line >= 0) return 0;  // a line no file can give back: nothing to compare

  const logfile::Decoded second = logfile::decode(once.bytes, key);
  const logfile::Report &a = first.report, &b = second.report;
  if (std::memcmp(a.members.data(), b.members.data(), logfile::kRecordsSize) != 0)
    fail("the member records changed on encode and decode");
  if (second.entries != 3) fail("an encoded file lost an entry string");
  if (up_to_nul(a.call) != b.call || up_to_nul(a.rezult) != b.rezult || up_to_nul(a.position) != b.position)
    fail("an entry string changed on encode and decode");
  if (a.lines.size() != b.lines.size()) fail("the number of lines changed on encode and decode");
  for (std::size_t i = 0; i < a.lines.size(); ++i)
    if (a.lines[i].text != b.lines[i].text) fail("a log line changed on encode and decode");
  if (first.fault != logfile::Fault::other_key && second.fault != first.fault)
    fail("an encoded file has another fault than the file it came from");
  if (logfile::encode(b, key).bytes != once.bytes) fail("encoding the report again gives other bytes");
  return 0;
}
