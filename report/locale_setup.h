// The language of logbook-report's messages: the locale's, from the environment (LANG, LC_ALL,
// LC_MESSAGES, LANGUAGE), with the catalogue found beside the program. Called once, by main.
#pragma once
#include <string>

namespace report {

// Where the catalogues are: share/locale beside the program's bin/ (/usr/bin/.. is /usr), which in a
// build tree is the build's own share/locale, where the build puts them; the configured install
// directory when the program's path cannot be read.
std::string locale_dir();

// Takes the locale of the environment for messages and characters, and the catalogue of locale_dir().
// Numbers, dates and the order of strings stay the C locale's, so that no file or machine output changes.
void use_the_locale();

}  // namespace report
