// A printf format filled in, as a std::string: the way a translated message takes its values, since a
// translation may put them in another order (%2$s before %1$s).
#pragma once
#include <string>

namespace base {

[[gnu::format(printf, 1, 2)]] std::string format(const char* fmt, ...);

}  // namespace base
