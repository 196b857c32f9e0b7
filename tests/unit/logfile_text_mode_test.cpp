// DOS text mode (LF written as CR LF; CR dropped and 0x1A ending the data on reading), and the file calls
// that read a log file whole and write one with every write checked.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "logfile/text_mode.h"
#include "tests/unit/logbook_file_fixture.h"

namespace logbook_file_test {
namespace {

using logfile::TextReader;
using logfile::TextWriter;

TEST(TextWriter, StoresEveryLineFeedAsCrLf) {
  TextWriter w;
  w.put("a\nb\n\nc", 6);
  w.puts("xy\nz\0ignored", 100);  // up to the terminator
  w.puts("abcdef", 3);            // at most max bytes
  w.newline();
  EXPECT_EQ(w.bytes(), "a\r\nb\r\n\r\ncxy\r\nzabc\r\n");
}

// Everything a reader gives, through block reads.
std::string rest_of(TextReader& r) {
  std::string out;
  char buf[5];
  for (std::size_t n; (n = r.read(buf, sizeof buf)) > 0;) out.append(buf, n);
  return out;
}

TEST(TextReader, DropsEveryCrAndStopsAtCtrlZ) {
  const std::string raw(
      "ab\r\ncd\re\r\r\n\x1A"
      "after\n",
      17);
  TextReader r(raw);
  EXPECT_EQ(rest_of(r), "ab\ncde\n");
  r.assign("x\r\n\ry\r\r\n\r");  // the same through line reads, a CR alone at the end included
  std::string_view ln;
  std::vector<std::string> lines;
  while (r.line(&ln)) lines.emplace_back(ln);
  EXPECT_EQ(lines, (std::vector<std::string>{"x", "y"}));
  r.assign("ab\r\rc\r\n\r");
  char buf[8];
  EXPECT_EQ(r.gets(buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "abc\n");
  EXPECT_EQ(r.gets(buf, sizeof buf), 0u);  // nothing but a CR left
}

TEST(TextReader, BlockLineAndPositionReads) {
  TextReader r;
  r.assign("12345\r\nline two is long\r\nlast");
  char block[4];
  EXPECT_EQ(r.read(block, 3), 3u);
  EXPECT_EQ(std::string(block, 3), "123");
  char buf[8];
  EXPECT_EQ(r.gets(buf, sizeof buf), 3u);  // the rest of the line with its LF
  EXPECT_STREQ(buf, "45\n");
  std::size_t mark = r.tell();
  EXPECT_EQ(r.gets(buf, sizeof buf), 7u);  // at most size - 1
  EXPECT_STREQ(buf, "line tw");
  r.seek(mark);
  std::string_view ln;
  ASSERT_TRUE(r.line(&ln));
  EXPECT_EQ(ln, "line two is long");
  ASSERT_TRUE(r.line(&ln));
  EXPECT_EQ(ln, "last");  // the last line needs no LF
  EXPECT_FALSE(r.line(&ln));
  std::strcpy(buf, "kept");
  EXPECT_EQ(r.gets(buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "kept");
  EXPECT_EQ(r.read(block, 3), 0u);
}

// The line reads scan eight bytes at a time: a line's end at every place of those words, and the cheap
// read of the usual line taking exactly what line() would, and nothing when a byte or the length differs.
TEST(TextReader, LineEndsAtEveryPlaceOfTheScannedWords) {
  std::string_view ln;
  for (std::size_t len = 0; len <= 40; ++len) {
    std::string text;
    for (std::size_t i = 0; i < len; ++i) text += static_cast<char>(i % 2 ? 0xE4 : 'A' + i % 26);
    const struct {
      std::string raw, line;
    } cases[] = {{text + "\r\nnext", text},
                 {text + "\nnext", text},
                 {text + "\r\r\nnext", text},
                 {"\r" + text + "\r\nnext", text},
                 {text.substr(0, len / 2) + "\r" + text.substr(len / 2) + "\nnext", text}};
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "length " << len << ": " << testing::PrintToString(c.raw));
      TextReader r(c.raw);
      ASSERT_TRUE(r.line(&ln));
      EXPECT_EQ(ln, c.line);
      ASSERT_TRUE(r.line(&ln));
      EXPECT_EQ(ln, "next");
      EXPECT_FALSE(r.line(&ln));
    }
    TextReader r(text);  // the last line without its LF
    EXPECT_EQ(r.line(&ln), len > 0);
    if (len > 0) {
      EXPECT_EQ(ln, text);
    }
  }

  const std::string usual = "001 1200 UA3A 599001 599001";
  const std::string two = usual + "\r\n" + usual + "\r\nlast";
  TextReader r(two);
  ASSERT_TRUE(r.line_of(27, &ln));
  EXPECT_EQ(ln, usual);
  ASSERT_TRUE(r.line_of(27, &ln));
  EXPECT_FALSE(r.line_of(27, &ln));  // no CR LF behind it
  EXPECT_FALSE(r.line_of(4, &ln));
  ASSERT_TRUE(r.line(&ln));
  EXPECT_EQ(ln, "last");
  for (std::size_t place = 0; place < usual.size(); ++place) {
    for (char b : {'\0', '\t', '\n', '\r', '\x0E', '\x1B', '\xFF'}) {
      std::string l = usual;
      l[place] = b;
      const std::string raw = l + "\r\nnext\r\n";
      SCOPED_TRACE(testing::Message() << "byte " << int{b} << " at " << place);
      TextReader whole(raw), usual_first(raw);
      std::vector<std::string> expected, got;
      while (whole.line(&ln)) expected.emplace_back(ln);
      EXPECT_EQ(usual_first.line_of(27, &ln), static_cast<unsigned char>(b) >= 0x0E);
      usual_first.seek(0);
      while (usual_first.line_of(27, &ln) || usual_first.line(&ln)) got.emplace_back(ln);
      EXPECT_EQ(got, expected);
    }
  }
  for (std::size_t len : {26, 28}) {
    const std::string raw = usual.substr(0, 2) + std::string(len - 2, 'x') + "\r\n";
    TextReader other(raw);
    EXPECT_FALSE(other.line_of(27, &ln)) << len;
  }
}

using TextFiles = LogFileTest;

TEST_F(TextFiles, ReadsOnlyARegularFileThatIsThere) {
  std::string bytes = "stale";
  errno = 0;
  EXPECT_FALSE(read_file("missing", &bytes));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(bytes, "");
  std::filesystem::create_directory("dir");
  EXPECT_FALSE(read_file("dir", &bytes));
  EXPECT_EQ(errno, EISDIR);
  write_bytes("f", std::string("x\r\ny\x1Az", 5));
  ASSERT_TRUE(read_file("f", &bytes));
  TextReader r(bytes);
  EXPECT_EQ(rest_of(r), "x\ny");
  write_bytes("empty", "");
  ASSERT_TRUE(read_file("empty", &bytes));
  r.assign(bytes);
  EXPECT_TRUE(r.at_end());
}

TEST_F(TextFiles, TheWriteSeamFailsLikeAFullDiskAfterItsBudget) {
  int fd = ::open("f", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  fail_writes_after(4);
  EXPECT_TRUE(write_all(fd, "ab", 2));
  errno = 0;
  EXPECT_FALSE(write_all(fd, "cdef", 4));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(write_all(fd, "g", 1));
  fail_writes_after(-1);
  EXPECT_TRUE(write_all(fd, "h", 1));
  EXPECT_TRUE(sync_close(fd));
  EXPECT_EQ(read_bytes("f"), "abcdh");
}

}  // namespace
}  // namespace logbook_file_test
