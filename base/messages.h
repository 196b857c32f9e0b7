// The marks of a message for a person: _("text") is its translation in the locale's language (base/tr.h),
// N_("text") marks a text that is translated later, where it is used. xgettext collects both (po/).
#pragma once
#include "base/tr.h"

#define _(msgid) (::base::Tr::locale()(msgid))
#define N_(msgid) (msgid)
