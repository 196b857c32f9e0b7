// The header values of a Cabrillo 3.0 log as its specification lists them: the lists of CATEGORY-BAND,
// CATEGORY-MODE, CATEGORY-POWER, CATEGORY-STATION and CATEGORY-TRANSMITTER, and the forms of CONTEST,
// GRID-LOCATOR, EMAIL and the free texts (CLUB, LOCATION, SOAPBOX). Each reader takes what a user types and
// gives the value as the log writes it, or nullopt for one the specification does not allow.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace report {

enum class CabrilloList { band, mode, power, station, transmitter };

// The list's tag ("CATEGORY-POWER") and its values in the specification's order.
std::string_view cabrillo_tag(CabrilloList list);
std::span<const std::string_view> cabrillo_values(CabrilloList list);

// The value of the list that typed names, in upper or lower case, as the list writes it.
std::optional<std::string_view> cabrillo_value(CabrilloList list, std::string_view typed);

// The list's values for a message: "HIGH, LOW, QRP".
std::string cabrillo_value_list(CabrilloList list);

// CONTEST: letters, digits and hyphens, 1 to 32 of them; written in capitals.
std::optional<std::string> cabrillo_contest(std::string_view typed);

// GRID-LOCATOR: a Maidenhead field and square (KO85) with an optional subsquare (KO85ts).
std::optional<std::string> cabrillo_grid_locator(std::string_view typed);

// EMAIL: one address, local@domain, printable ASCII without blanks.
std::optional<std::string> cabrillo_email(std::string_view typed);

// CLUB, LOCATION, SOAPBOX: UTF-8 text of printable ASCII and Cyrillic, the Cyrillic transliterated as the
// exports' names are; not empty, no control characters.
std::optional<std::string> cabrillo_text(std::string_view utf8);

}  // namespace report
