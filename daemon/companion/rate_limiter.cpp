#include "companion/rate_limiter.h"

namespace orvanta::daemon::companion {

std::optional<long long> RateLimiter::retry_after(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(address);
  if (it == entries_.end() || it->second.locked_until <= now) return std::nullopt;
  const auto left = std::chrono::ceil<std::chrono::seconds>(it->second.locked_until - now).count();
  return left < 1 ? 1 : left;
}

void RateLimiter::record_failure(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  forget_stale_locked(now);
  Entry& e = entries_[address];
  if (e.failures == 0 || now - e.window_start > kWindow) {
    e.failures = 0;
    e.window_start = now;
  }
  if (++e.failures >= kMaxFailures) {
    e.locked_until = now + kLockout;
    e.failures = 0;
  }
}

void RateLimiter::record_success(const std::string& address) {
  std::lock_guard lock(mutex_);
  entries_.erase(address);
}

void RateLimiter::forget_stale_locked(Clock::time_point now) {
  // Keeps the table small when many addresses try once and go away.
  if (entries_.size() < 1024) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    const bool stale = it->second.locked_until <= now && now - it->second.window_start > kWindow;
    it = stale ? entries_.erase(it) : std::next(it);
  }
}

}  // namespace orvanta::daemon::companion
