// The log editor's help window.
#pragma once

namespace logbook {

void help();

}  // namespace logbook
