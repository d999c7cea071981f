#pragma once
// Failed LAN logins per address. After kMaxFailures within kWindow an address is refused (429) for
// kLockout, without its password being tried; a success clears its record.
//
// A password check is slow on purpose (Argon2id), so a burst of parallel guesses would all pass a
// look at the record before the first failure is written. begin_attempt therefore counts the attempt
// as a failure before the check runs, and holds the address while it runs: a second attempt from the
// same address is told to come back (Held) and, once the first has ended, sees the record it left.
// Nothing here waits, so a request put off holds no thread.
//
// Many addresses guessing a few times each would pass every address's limit, so besides it, all
// addresses together that have not given the right password lately get kMaxUnprovenChecks checks
// within kWindow. An address that has (the user's own Companion) is not held to that, so a crowd of
// guessers cannot lock it out.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace orvanta::daemon::companion {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxFailures = 5;
  static constexpr std::chrono::seconds kWindow{60};
  static constexpr std::chrono::seconds kLockout{60};
  static constexpr std::size_t kMaxUnprovenChecks = 60;
  // How long an address that gave the right password is trusted past the shared limit.
  static constexpr std::chrono::minutes kProvenFor{10};

  // One password check under way from one address.
  class Attempt {
   public:
    Attempt(Attempt&& other) noexcept;
    Attempt& operator=(Attempt&&) = delete;
    Attempt(const Attempt&) = delete;
    ~Attempt();  // lets the address's next attempt go on
    // The password was right: the address's failures, this attempt's included, are forgotten.
    void succeeded();

   private:
    friend class RateLimiter;
    Attempt(RateLimiter* limiter, std::string address, Clock::time_point began)
        : limiter_(limiter), address_(std::move(address)), began_(began) {}
    RateLimiter* limiter_;
    std::string address_;
    Clock::time_point began_;
  };

  // Another attempt from the address is under way: ask again once it may have ended.
  struct Held {};

  // An attempt that may check a password, the seconds to wait while the address is locked out, or
  // Held.
  std::variant<Attempt, long long, Held> begin_attempt(const std::string& address, Clock::time_point now);

  // Seconds to wait when the address is locked out now; none when it may try.
  std::optional<long long> retry_after(const std::string& address, Clock::time_point now);
  // Seconds to wait when the address may not try now because of the limit all unproven addresses
  // share; none when it may.
  std::optional<long long> shared_retry_after(const std::string& address, Clock::time_point now);

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point window_start{};
    Clock::time_point locked_until{};
    bool checking = false;  // an attempt holds the address
  };
  std::optional<long long> retry_after_locked(const std::string& address, Clock::time_point now);
  void record_failure_locked(const std::string& address, Clock::time_point now);
  void record_success_locked(const std::string& address, Clock::time_point at);
  std::optional<long long> shared_retry_after_locked(const std::string& address, Clock::time_point now);
  void end_attempt(const std::string& address);
  void forget_stale_locked(Clock::time_point now);

  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::deque<Clock::time_point> unproven_checks_;    // within the last kWindow, oldest first
  std::map<std::string, Clock::time_point> proven_;  // address: when it last gave the right password
};

}  // namespace orvanta::daemon::companion
