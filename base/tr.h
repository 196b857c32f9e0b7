// The language a message is written in. English stands in the code; a translation comes from the message
// catalogue of logbook-report (po/), by the C library's gettext for the locale's language. A person's
// message is built through a Tr: tr("text"), tr.plural("one", "many", n), so that the same code writes it
// in the language a caller asks for.
#pragma once
#include <string>

namespace base {

class Catalogue;

class Tr {
 public:
  // The locale's language (LANG, LC_ALL, LC_MESSAGES, LANGUAGE) through gettext; English in the C locale
  // and wherever the program did not choose a locale with setlocale (the full-screen program never does).
  static const Tr& locale();
  // The texts as written in the code, whatever the locale.
  static const Tr& english();
  // The language of a catalogue read from its file, whatever the locale; the C library's words for errno
  // values from the locale `locale_name` when the machine has it, else English. The catalogue must outlive
  // the Tr.
  static Tr of(const Catalogue& catalogue, std::string locale_name = "");

  [[gnu::format_arg(2)]] const char* operator()(const char* msgid) const;
  // The form of one and many that fits n in this language (Russian has three: 1 строка, 2 строки, 5 строк).
  [[gnu::format_arg(2)]] [[gnu::format_arg(3)]] const char* plural(const char* one, const char* many,
                                                                   unsigned long n) const;
  // msgid as it reads in `context` (the catalogue's msgctxt), for a word translated apart where it stands:
  // the English msgid where the catalogue holds no such entry.
  [[gnu::format_arg(3)]] const char* in_context(const char* context, const char* msgid) const;
  // The C library's words for an errno value in this language ("No such file or directory").
  std::string system_error(int errnum) const;

 private:
  explicit Tr(bool translated) : translated_(translated) {}
  bool translated_;                       // through the C library's gettext
  const Catalogue* catalogue_ = nullptr;  // else through this one, when set
  std::string locale_name_;
};

}  // namespace base
