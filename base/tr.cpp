#include "base/tr.h"

#include <libintl.h>
#include <locale.h>

#include <cstring>

namespace base {

const Tr& Tr::locale() {
  static const Tr tr(true);
  return tr;
}

const Tr& Tr::english() {
  static const Tr tr(false);
  return tr;
}

const char* Tr::operator()(const char* msgid) const {
  return translated_ ? ::gettext(msgid) : msgid;
}

const char* Tr::plural(const char* one, const char* many, unsigned long n) const {
  if (translated_) return ::ngettext(one, many, n);
  return n == 1 ? one : many;
}

std::string Tr::system_error(int errnum) const {
  if (translated_) return std::strerror(errnum);
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c_locale ? ::strerror_l(errnum, c_locale) : std::strerror(errnum);
}

}  // namespace base
