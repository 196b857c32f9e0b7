// Placeholder until the field editor lands.
#include "myio1/field.h"

namespace myio1 {
i16 edit1(field_rec*) { return 0; }
}  // namespace myio1
