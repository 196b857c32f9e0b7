#include "base/tr.h"

#include <libintl.h>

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

}  // namespace base
