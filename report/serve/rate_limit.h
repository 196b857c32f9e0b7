// At most so many uploads a minute from one address: each address's uploads of the last sixty seconds.
#pragma once
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace report::serve {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimit(int per_minute) : per_minute_(per_minute) {}

  // True, and the upload counted, when address may upload at now; false when it has had its share of the
  // last minute. A limit of 0 lets everything through.
  bool admit(const std::string& address, Clock::time_point now = Clock::now());
  // True when address has had its share of the last minute; nothing counted.
  bool full(const std::string& address, Clock::time_point now = Clock::now());

 private:
  int per_minute_;
  std::mutex mutex_;
  std::map<std::string, std::deque<Clock::time_point>> recent_;
};

}  // namespace report::serve
