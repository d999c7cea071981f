#pragma once
// Failed LAN logins per address. After kMaxFailures within kWindow an address is refused (429) for
// kLockout, without its password being tried; a success clears its record.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace orvanta::daemon::companion {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxFailures = 5;
  static constexpr std::chrono::seconds kWindow{60};
  static constexpr std::chrono::seconds kLockout{60};

  // Seconds to wait when the address is locked out now; none when it may try.
  std::optional<long long> retry_after(const std::string& address, Clock::time_point now);
  void record_failure(const std::string& address, Clock::time_point now);
  void record_success(const std::string& address);

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point window_start{};
    Clock::time_point locked_until{};
  };
  void forget_stale_locked(Clock::time_point now);

  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace orvanta::daemon::companion
