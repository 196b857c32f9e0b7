#include "base/tr.h"

#include <libintl.h>
#include <locale.h>

#include <cstring>

#include "base/catalogue.h"

namespace base {

const Tr& Tr::locale() {
  static const Tr tr(true);
  return tr;
}

const Tr& Tr::english() {
  static const Tr tr(false);
  return tr;
}

Tr Tr::of(const Catalogue& catalogue, std::string locale_name) {
  Tr tr(false);
  tr.catalogue_ = &catalogue;
  tr.locale_name_ = std::move(locale_name);
  return tr;
}

const char* Tr::operator()(const char* msgid) const {
  if (translated_) return ::gettext(msgid);
  if (catalogue_ != nullptr)
    if (const char* t = catalogue_->find(msgid)) return t;
  return msgid;
}

const char* Tr::plural(const char* one, const char* many, unsigned long n) const {
  if (translated_) return ::ngettext(one, many, n);
  if (catalogue_ != nullptr)
    if (const char* t = catalogue_->find_plural(one, n)) return t;
  return n == 1 ? one : many;
}

const char* Tr::in_context(const char* context, const char* msgid) const {
  // A catalogue keys an entry with a context as the context, EOT (\4) and the msgid.
  const std::string key = std::string(context) + '\4' + msgid;
  const char* t = nullptr;
  if (translated_)
    t = ::gettext(key.c_str());
  else if (catalogue_ != nullptr)
    t = catalogue_->find(key.c_str());
  return t == nullptr || t == key.c_str() ? msgid : t;
}

std::string Tr::system_error(int errnum) const {
  if (translated_) return std::strerror(errnum);
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (!locale_name_.empty())
    if (locale_t own = ::newlocale(LC_ALL_MASK, locale_name_.c_str(), static_cast<locale_t>(nullptr))) {
      std::string out = ::strerror_l(errnum, own);
      ::freelocale(own);
      return out;
    }
  return c_locale ? ::strerror_l(errnum, c_locale) : std::strerror(errnum);
}

}  // namespace base
