// What the log robot makes of an uploaded file: decoded with the contest's key and checked with the same
// code as `logbook-report check`, or refused with the reason when it cannot be decoded or names no team.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "logfile/codec.h"
#include "report/check.h"

namespace report::serve {

struct UploadVerdict {
  bool accepted = false;
  std::string team;      // upper case; set when accepted
  std::string reason;    // why it was refused; empty when accepted
  std::string findings;  // check's lines for TEAM.log with its summary line; empty when refused
  int errors = 0, warnings = 0;
};

// The file is read with each key in turn until one decodes it.
UploadVerdict judge_upload(std::string_view bytes, const std::vector<logfile::Key>& keys,
                           const CheckOptions& options);

}  // namespace report::serve
