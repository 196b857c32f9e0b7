#include "console/headless.h"

#include "base/cp866.h"
#include "console/conio.h"
#include "console/keys.h"
#include "console/screen.h"

namespace con {

HeadlessDriver::HeadlessDriver() {
  reset_console();
  set_driver(this);
}

HeadlessDriver::~HeadlessDriver() {
  if (driver() == this) set_driver(nullptr);
}

void HeadlessDriver::keys(std::initializer_list<u16> codes) {
  for (u16 k : codes) script_.push_back(k);
}

void HeadlessDriver::key(u16 code) {
  script_.push_back(code);
}

void HeadlessDriver::text(std::string_view utf8) {
  for (char c : utf8_to_cp866(utf8)) script_.push_back(key_for_char(static_cast<u8>(c)));
}

u16 HeadlessDriver::read_key() {
  if (on_read) on_read(delivered_);
  if (script_.empty()) throw ScriptEnd{};
  u16 k = script_.front();
  script_.pop_front();
  ++delivered_;
  if (typeahead_ > 0) --typeahead_;
  return k;
}

bool HeadlessDriver::key_waiting() {
  return typeahead_ > 0 && !script_.empty();
}

void HeadlessDriver::end_process(int status) {
  throw ProcessExit{status};
}

RunEnd run_headless(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProcessExit& e) {
    return {RunEnd::kExited, e.status};
  } catch (const ScriptEnd&) {
    return {RunEnd::kScriptEnded, 0};
  }
  return {RunEnd::kReturned, 0};
}

}  // namespace con
