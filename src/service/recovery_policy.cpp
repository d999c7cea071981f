#include "service/recovery_policy.h"

#include <utility>

namespace orvanta::service {

RecoveryPolicy::RecoveryPolicy(std::vector<Millis> delays, Millis window)
    : delays_(std::move(delays)), window_(window) {}

RecoveryPolicy::Decision RecoveryPolicy::on_stopped(Instant now) {
  // Each attempt leaves on its own once it is a whole window old, so recent ones keep counting.
  while (!attempts_.empty() && now - attempts_.front() >= window_) attempts_.pop_front();
  if (attempts_.size() >= delays_.size()) return Decision{true, 0, Millis{0}};
  return Decision{false, attempts_.size() + 1, delays_[attempts_.size()]};
}

void RecoveryPolicy::attempt_begun(Instant now) { attempts_.push_back(now); }

void RecoveryPolicy::start_afresh() { attempts_.clear(); }

}  // namespace orvanta::service
