/*
 * Counts bytes against a fixed limit with an atomic counter and refuses what does not fit.
 * BudgetShare passes on only the difference when its own bytes change; a shared body goes through
 * a table of holders under a mutex, keyed by its address.
 */
#include "http/memory_budget.h"

namespace orvanta::daemon::http {

bool MemoryBudget::reserve(std::size_t bytes) {
  std::size_t now = held_.load(std::memory_order_relaxed);
  do {
    // Testing bytes > limit_ first keeps limit_ - bytes from wrapping around. With a limit of 100
    // and 70 held, 40 more is refused because 70 > 60. A failed exchange reloads now, so the test
    // runs again on the fresh value.
    if (bytes > limit_ || now > limit_ - bytes) return false;
  } while (!held_.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  return true;
}

void MemoryBudget::release(std::size_t bytes) { held_.fetch_sub(bytes, std::memory_order_relaxed); }

bool MemoryBudget::hold_shared(const std::string& body) {
  std::lock_guard lock(shared_mutex_);
  const auto found = shared_holders_.find(&body);
  if (found != shared_holders_.end()) {
    ++found->second;
    return true;
  }
  if (!reserve(body.size())) return false;
  shared_holders_.emplace(&body, 1);
  return true;
}

void MemoryBudget::let_go_shared(const std::string& body) {
  std::lock_guard lock(shared_mutex_);
  const auto found = shared_holders_.find(&body);
  if (found == shared_holders_.end()) return;
  if (--found->second > 0) return;
  shared_holders_.erase(found);
  release(body.size());
}

MemoryBudget& connection_memory_budget() {
  static MemoryBudget budget(kConnectionMemoryBudgetBytes);
  return budget;
}

bool BudgetShare::set(std::size_t bytes) {
  if (bytes > held_) {
    if (!budget_->reserve(bytes - held_)) return false;
  } else if (bytes < held_) {
    budget_->release(held_ - bytes);
  }
  held_ = bytes;
  return true;
}

bool BudgetShare::share(std::shared_ptr<const std::string> body) {
  if (body == shared_) return true;
  // The new body is reserved before the old one is let go, so a refusal leaves the old hold
  // untouched; for a moment both count.
  if (body && !budget_->hold_shared(*body)) return false;
  if (shared_) budget_->let_go_shared(*shared_);
  shared_ = std::move(body);
  return true;
}

}  // namespace orvanta::daemon::http
