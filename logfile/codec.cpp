// Placeholder until the codec lands; see codec.h.
#include "logfile/codec.h"
