// Whether a file holds a report at all: the entry strings that logbook writes behind the member records
// begin with their labels, and the records are NUL-padded texts. A text or CSV file given as a report is
// thus told apart from a report that is cut short or written with another key (the labels are never
// scrambled).
#pragma once
#include <string_view>

#include "base/cp866.h"
#include "logfile/codec.h"

namespace logfile {

// The labels in front of the three entry values, in CP866, as the program writes them.
inline constexpr auto kCallLabelText = con::cp866("Позывной      - ");
inline constexpr auto kRezultLabelText = con::cp866("Заявлено очков - ");
inline constexpr auto kPositionLabelText = con::cp866("Номер позиции   - ");
inline constexpr std::string_view kCallLabel = static_cast<const char*>(kCallLabelText);
inline constexpr std::string_view kRezultLabel = static_cast<const char*>(kRezultLabelText);
inline constexpr std::string_view kPositionLabel = static_cast<const char*>(kPositionLabelText);
static_assert(kCallLabel.size() == kCallValue && kRezultLabel.size() == kRezultValue &&
              kPositionLabel.size() == kPositionValue);

// False for bytes that hold no report: none at all; entry strings of which none begins with its label; or,
// when the data ends before the entry strings, member records without a NUL byte (a text file).
bool holds_a_report(std::string_view file_bytes, const Decoded& decoded);

}  // namespace logfile
