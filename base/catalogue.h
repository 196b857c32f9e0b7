// A compiled message catalogue (a GNU .mo file) read into memory, for a language chosen by the program
// rather than by the locale: the judge's results in the language of their readers, the log robot's pages
// in the language of each browser. Looks up a message and its plural form by the catalogue's own
// Plural-Forms rule.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class Catalogue {
 public:
  // The catalogue in the file at path; nullopt when it cannot be read or is no .mo file. why, when given,
  // gets the reason.
  static std::optional<Catalogue> load(const std::string& path, std::string* why = nullptr);
  // A catalogue from a .mo file's bytes; nullopt when they are none.
  static std::optional<Catalogue> parse(std::string bytes);

  // The translation of msgid, or nullptr when the catalogue has none.
  const char* find(const char* msgid) const;
  // The form of the translation of one/many that fits n; nullptr when the catalogue has none.
  const char* find_plural(const char* one, unsigned long n) const;

 private:
  std::shared_ptr<const std::string> bytes_;  // shared by copies, which keep their views into it
  std::vector<std::pair<std::string_view, std::string_view>> entries_;  // sorted by msgid
  std::string plural_rule_;                                             // "n != 1" unless the header says
  unsigned long plural_forms_ = 2;
  const std::string_view* translation(std::string_view msgid) const;
};

// The index of the plural form that a Plural-Forms expression ("n%10==1 && n%100!=11 ? 0 : ...") gives for
// n; 0 for an expression it cannot read.
unsigned long plural_form(std::string_view expression, unsigned long n);

}  // namespace base
