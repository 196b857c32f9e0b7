// CP866 text as plain ASCII for formats that take nothing else (Cabrillo, ADIF): Cyrillic letters
// transliterated by the table of ICAO Doc 9303 (the one Russian passports use: Ж ZH, Х KH, Ц TS, Щ SHCH,
// Ъ IE, Ь left out, Ю IU, Я IA, ...).
#pragma once
#include <string>
#include <string_view>

namespace report {

// Each Cyrillic letter by the table, keeping its case: a capital written with several letters is all
// capitals ("ЩУКИН" SHCHUKIN) unless a small letter follows it ("Щукин" Shchukin). Printable ASCII stays;
// the no-break space is a blank; every other byte (control bytes, box drawing, signs) becomes '?'.
std::string transliterate(std::string_view cp866);

}  // namespace report
