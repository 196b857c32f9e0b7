/*
 * Keeps a sliding one-minute window of upload times for each address in recent_, under mutex_.
 * admit first drops the expired times of all addresses, then records now; full only counts and
 * changes nothing. Expiry stops at the first time still in the window, so times must be added in
 * order.
 */
#include "report/serve/rate_limit.h"

namespace report::serve {

bool RateLimit::admit(const std::string& address, Clock::time_point now) {
  if (per_minute_ <= 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  const auto minute_ago = now - std::chrono::minutes(1);
  // Addresses whose last upload is a minute old are forgotten, so that the map stays small.
  for (auto it = recent_.begin(); it != recent_.end();) {
    while (!it->second.empty() && it->second.front() <= minute_ago) it->second.pop_front();
    it = it->second.empty() ? recent_.erase(it) : std::next(it);
  }
  std::deque<Clock::time_point>& times = recent_[address];
  // A refused try is not recorded, so an address that keeps trying gets in once its oldest counted
  // time is a minute old.
  if (times.size() >= static_cast<std::size_t>(per_minute_)) return false;
  times.push_back(now);
  return true;
}

bool RateLimit::full(const std::string& address, Clock::time_point now) {
  if (per_minute_ <= 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = recent_.find(address);
  if (it == recent_.end()) return false;
  const auto minute_ago = now - std::chrono::minutes(1);
  std::size_t recent = 0;
  for (Clock::time_point t : it->second) recent += t > minute_ago;
  return recent >= static_cast<std::size_t>(per_minute_);
}

}  // namespace report::serve
