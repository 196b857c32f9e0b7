// Placeholder until the entry header lands.
#include "logbook/entry.h"

namespace logbook {
char* call = nullptr;
char* rezult = nullptr;
char* position = nullptr;
myio1::field_rec c{}, r{}, pos{};
void fill_entry_fields() {}
i16 get_call(myio1::field_rec*) { return 0; }
i16 checka() { return 0; }
}  // namespace logbook
