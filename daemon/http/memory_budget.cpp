#include "http/memory_budget.h"

namespace orvanta::daemon::http {

bool MemoryBudget::reserve(std::size_t bytes) {
  std::size_t now = held_.load(std::memory_order_relaxed);
  do {
    if (bytes > limit_ || now > limit_ - bytes) return false;
  } while (!held_.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  return true;
}

void MemoryBudget::release(std::size_t bytes) { held_.fetch_sub(bytes, std::memory_order_relaxed); }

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

}  // namespace orvanta::daemon::http
