// A message kept until it is written, so that each reader gets it in its own language: a reason that goes
// to standard error in the locale's language and into a results page in the page's. Made from a text that
// is the same in every language (a file name, a value), or from the code that words it through a Tr.
#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "base/tr.h"

namespace base {

class Phrase {
 public:
  Phrase() = default;
  Phrase(std::string fixed) : fixed_(std::move(fixed)) {}  // NOLINT: a plain text is a phrase
  Phrase(const char* fixed) : fixed_(fixed) {}             // NOLINT
  explicit Phrase(std::function<std::string(const Tr&)> words)
      : words_(std::make_shared<const std::function<std::string(const Tr&)>>(std::move(words))) {}

  // A message of the code (marked N_ where it stands), in each reader's language.
  static Phrase message(const char* msgid) {
    return Phrase([msgid](const Tr& tr) { return std::string(tr(msgid)); });
  }

  std::string in(const Tr& tr) const { return words_ ? (*words_)(tr) : fixed_; }
  std::string english() const { return in(Tr::english()); }
  bool empty() const { return !words_ && fixed_.empty(); }

  friend bool operator==(const Phrase& a, const std::string& b) { return a.english() == b; }
  friend bool operator==(const Phrase& a, const char* b) { return a.english() == b; }
  friend std::ostream& operator<<(std::ostream& out, const Phrase& p) { return out << p.english(); }

 private:
  std::string fixed_;
  std::shared_ptr<const std::function<std::string(const Tr&)>> words_;
};

}  // namespace base
