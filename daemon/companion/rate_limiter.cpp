/*
 * Limits password checks for each address and for all unproven addresses together. begin_attempt()
 * charges a failure in advance and hands out an Attempt; succeeded() clears that record, and the
 * Attempt's destructor releases the address, so a check abandoned midway still counts as failed.
 * entries_ holds failures and lockouts, proven_ the last success of an address, and
 * unproven_checks_ the times of recent checks. One mutex guards them, and the methods ending in
 * _locked expect it to be held already.
 */
#include "companion/rate_limiter.h"

namespace orvanta::daemon::companion {

// The source gives up its limiter, or its destructor would release the address while the new
// Attempt still holds it.
RateLimiter::Attempt::Attempt(Attempt&& other) noexcept
    : limiter_(other.limiter_), address_(std::move(other.address_)), began_(other.began_) {
  other.limiter_ = nullptr;
}

RateLimiter::Attempt::~Attempt() {
  if (limiter_) limiter_->end_attempt(address_);
}

void RateLimiter::Attempt::succeeded() {
  if (!limiter_) return;
  std::lock_guard lock(limiter_->mutex_);
  // Success is dated from the start of the attempt, so kProvenFor counts from there.
  limiter_->record_success_locked(address_, began_);
}

std::variant<RateLimiter::Attempt, long long, RateLimiter::Held> RateLimiter::begin_attempt(const std::string& address,
                                                                                            Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // One check at a time for an address. This and the two refusals below return before the attempt
  // is charged.
  if (const auto it = entries_.find(address); it != entries_.end() && it->second.checking) return Held{};
  if (auto wait = retry_after_locked(address, now)) return *wait;
  if (auto wait = shared_retry_after_locked(address, now)) return *wait;
  // The call above has just erased an expired proof, so an address found here is still proven and
  // uses none of the shared allowance.
  if (!proven_.contains(address)) unproven_checks_.push_back(now);
  record_failure_locked(address, now);
  entries_[address].checking = true;
  return Attempt(this, address, now);
}

std::optional<long long> RateLimiter::shared_retry_after(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  return shared_retry_after_locked(address, now);
}

std::optional<long long> RateLimiter::shared_retry_after_locked(const std::string& address, Clock::time_point now) {
  if (const auto it = proven_.find(address); it != proven_.end()) {
    if (now - it->second <= kProvenFor) return std::nullopt;
    proven_.erase(it);
  }
  while (!unproven_checks_.empty() && now - unproven_checks_.front() >= kWindow) unproven_checks_.pop_front();
  if (unproven_checks_.size() < kMaxUnprovenChecks) return std::nullopt;
  // The oldest check leaves the queue first, so it sets the wait. Rounding up keeps a caller from
  // returning too early: 1.2 seconds left gives 2.
  const auto left = std::chrono::ceil<std::chrono::seconds>(unproven_checks_.front() + kWindow - now).count();
  return left < 1 ? 1 : left;
}

void RateLimiter::end_attempt(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(address); it != entries_.end()) {
    it->second.checking = false;
    // Nothing is left to remember, as after a success. An entry with a lockout time stays.
    if (it->second.failures == 0 && it->second.locked_until == Clock::time_point{}) entries_.erase(it);
  }
}

std::optional<long long> RateLimiter::retry_after(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  return retry_after_locked(address, now);
}

std::optional<long long> RateLimiter::retry_after_locked(const std::string& address, Clock::time_point now) {
  auto it = entries_.find(address);
  if (it == entries_.end() || it->second.locked_until <= now) return std::nullopt;
  const auto left = std::chrono::ceil<std::chrono::seconds>(it->second.locked_until - now).count();
  return left < 1 ? 1 : left;
}

void RateLimiter::record_failure_locked(const std::string& address, Clock::time_point now) {
  forget_stale_locked(now);
  Entry& e = entries_[address];
  // The window runs from its first failure, and later failures do not extend it.
  if (e.failures == 0 || now - e.window_start > kWindow) {
    e.failures = 0;
    e.window_start = now;
  }
  // The count restarts with the lockout. As the charge comes before the check, the attempt that
  // reaches the limit runs with its address already locked, and its success lifts the lock.
  if (++e.failures >= kMaxFailures) {
    e.locked_until = now + kLockout;
    e.failures = 0;
  }
}

void RateLimiter::record_success_locked(const std::string& address, Clock::time_point at) {
  // Only addresses that proved themselves are remembered, so the table grows no faster than the
  // password is given.
  proven_[address] = at;
  auto it = entries_.find(address);
  if (it == entries_.end()) return;
  if (it->second.checking) {
    // The attempt's own hold stays until it ends; only the record of failures goes.
    it->second.failures = 0;
    it->second.locked_until = Clock::time_point{};
  } else {
    entries_.erase(it);
  }
}

void RateLimiter::forget_stale_locked(Clock::time_point now) {
  // Keeps the table small when many addresses try once and go away.
  if (entries_.size() < 1024) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // An entry under check must survive, or its hold would vanish and a second check of that
    // address could begin.
    const bool stale = !it->second.checking && it->second.locked_until <= now && now - it->second.window_start > kWindow;
    it = stale ? entries_.erase(it) : std::next(it);
  }
}

}  // namespace orvanta::daemon::companion
