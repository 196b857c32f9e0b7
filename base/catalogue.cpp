#include "base/catalogue.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace base {

namespace {

// A recursive-descent reader of the C expressions of Plural-Forms: ?:, ||, &&, == !=, < > <= >=, + -,
// * / %, !, parentheses, n and decimal numbers.
class PluralExpression {
 public:
  PluralExpression(std::string_view text, unsigned long n) : s_(text), n_(n) {}
  bool evaluate(unsigned long& out) {
    out = conditional();
    skip();
    return ok_ && i_ == s_.size();
  }

 private:
  void skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n')) ++i_;
  }
  bool take(std::string_view op) {
    skip();
    if (s_.substr(i_, op.size()) != op) return false;
    // "<" is not the start of "<=", "=" alone is no operator.
    if (op.size() == 1 && i_ + 1 < s_.size() && s_[i_ + 1] == '=' && (op == "<" || op == ">" || op == "!"))
      return false;
    i_ += op.size();
    return true;
  }
  unsigned long conditional() {
    unsigned long c = logical_or();
    if (!take("?")) return c;
    unsigned long a = conditional();
    if (!take(":")) ok_ = false;
    unsigned long b = conditional();
    return c ? a : b;
  }
  unsigned long logical_or() {
    unsigned long v = logical_and();
    while (take("||")) v = (logical_and() || v) ? 1 : 0;
    return v;
  }
  unsigned long logical_and() {
    unsigned long v = equality();
    while (take("&&")) v = (equality() && v) ? 1 : 0;
    return v;
  }
  unsigned long equality() {
    unsigned long v = relation();
    for (;;) {
      if (take("=="))
        v = v == relation();
      else if (take("!="))
        v = v != relation();
      else
        return v;
    }
  }
  unsigned long relation() {
    unsigned long v = additive();
    for (;;) {
      if (take("<="))
        v = v <= additive();
      else if (take(">="))
        v = v >= additive();
      else if (take("<"))
        v = v < additive();
      else if (take(">"))
        v = v > additive();
      else
        return v;
    }
  }
  unsigned long additive() {
    unsigned long v = multiplicative();
    for (;;) {
      if (take("+"))
        v += multiplicative();
      else if (take("-"))
        v -= multiplicative();
      else
        return v;
    }
  }
  unsigned long multiplicative() {
    unsigned long v = unary();
    for (;;) {
      if (take("*")) {
        v *= unary();
      } else if (take("/") || take("%")) {
        const bool mod = s_[i_ - 1] == '%';
        unsigned long d = unary();
        if (d == 0) {
          ok_ = false;
          return 0;
        }
        v = mod ? v % d : v / d;
      } else {
        return v;
      }
    }
  }
  unsigned long unary() {
    if (take("!")) return !unary();
    skip();
    if (take("(")) {
      unsigned long v = conditional();
      if (!take(")")) ok_ = false;
      return v;
    }
    if (i_ < s_.size() && s_[i_] == 'n') {
      ++i_;
      return n_;
    }
    if (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
      unsigned long v = 0;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9')
        v = v * 10 + static_cast<unsigned long>(s_[i_++] - '0');
      return v;
    }
    ok_ = false;
    return 0;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  unsigned long n_;
  bool ok_ = true;
};

std::uint32_t word(std::string_view bytes, std::size_t at, bool swapped) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return swapped ? __builtin_bswap32(v) : v;
}

// The value of a header field ("Plural-Forms") of the catalogue's header entry.
std::string_view header_field(std::string_view header, std::string_view name) {
  for (std::size_t at = 0; at < header.size();) {
    std::size_t end = header.find('\n', at);
    if (end == std::string_view::npos) end = header.size();
    std::string_view line = header.substr(at, end - at);
    if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':')
      return line.substr(name.size() + 1);
    at = end + 1;
  }
  return {};
}

}  // namespace

unsigned long plural_form(std::string_view expression, unsigned long n) {
  unsigned long out = 0;
  return PluralExpression(expression, n).evaluate(out) ? out : 0;
}

std::optional<Catalogue> Catalogue::load(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (why) *why = std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::optional<Catalogue> c = parse(std::move(bytes));
  if (!c && why) *why = "not a message catalogue (.mo)";
  return c;
}

std::optional<Catalogue> Catalogue::parse(std::string bytes) {
  Catalogue c;
  c.bytes_ = std::make_shared<const std::string>(std::move(bytes));
  const std::string_view b = *c.bytes_;
  if (b.size() < 28) return std::nullopt;
  const std::uint32_t magic = word(b, 0, false);
  bool swapped;
  if (magic == 0x950412deU) {
    swapped = false;
  } else if (magic == 0xde120495U) {
    swapped = true;
  } else {
    return std::nullopt;
  }
  const std::uint32_t count = word(b, 8, swapped), originals = word(b, 12, swapped),
                      translations = word(b, 16, swapped);
  auto string_at = [&](std::uint32_t table, std::uint32_t i, std::string_view& out) {
    const std::size_t at = static_cast<std::size_t>(table) + 8 * static_cast<std::size_t>(i);
    if (at + 8 > b.size()) return false;
    const std::uint32_t length = word(b, at, swapped), offset = word(b, at + 4, swapped);
    if (static_cast<std::size_t>(offset) + length > b.size()) return false;
    out = b.substr(offset, length);
    return true;
  };
  c.entries_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view id, text;
    if (!string_at(originals, i, id) || !string_at(translations, i, text)) return std::nullopt;
    id = id.substr(0, id.find('\0'));  // a plural entry: "one\0many", looked up by one
    c.entries_.emplace_back(id, text);
  }
  std::sort(c.entries_.begin(), c.entries_.end());
  if (const std::string_view* header = c.translation("")) {
    std::string_view rule = header_field(*header, "Plural-Forms");
    if (std::size_t at = rule.find("nplurals="); at != std::string_view::npos)
      c.plural_forms_ = std::strtoul(std::string(rule.substr(at + 9)).c_str(), nullptr, 10);
    if (std::size_t at = rule.find("plural="); at != std::string_view::npos) {
      std::string_view expression = rule.substr(at + 7);
      expression = expression.substr(0, expression.find(';'));
      c.plural_rule_ = std::string(expression);
    }
  }
  if (c.plural_rule_.empty()) c.plural_rule_ = "n != 1";
  return c;
}

const std::string_view* Catalogue::translation(std::string_view msgid) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), msgid,
                             [](const auto& e, std::string_view id) { return e.first < id; });
  return it != entries_.end() && it->first == msgid ? &it->second : nullptr;
}

const char* Catalogue::find(const char* msgid) const {
  const std::string_view* t = translation(msgid);
  return t && !t->empty() ? t->data() : nullptr;
}

const char* Catalogue::find_plural(const char* one, unsigned long n) const {
  const std::string_view* t = translation(one);
  if (t == nullptr || t->empty()) return nullptr;
  unsigned long form = plural_form(plural_rule_, n);
  if (form >= plural_forms_) form = 0;
  std::string_view forms = *t;
  for (unsigned long k = 0; k < form; ++k) {
    std::size_t nul = forms.find('\0');
    if (nul == std::string_view::npos) return t->data();
    forms.remove_prefix(nul + 1);
  }
  return forms.data();
}

}  // namespace base
