#pragma once
// The bytes all connections together may hold at once: request bodies being read and answers not
// yet sent. A connection reserves before it holds and gives back when it lets go, so that no mix of
// clients can make the service's memory grow past the budget; a reservation that does not fit is
// refused instead of waited for.
//
// An answer kept and shared (the preset list of one library version) is counted once, while any
// connection holds it, however many send it: that is the memory the connections keep alive, since a
// kept answer the library has moved past lives on only through them.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "http/listener_limits.h"

namespace orvanta::daemon::http {

// A few tens of megabytes: room for one body of the largest allowed size (a whole library coming in)
// and 16 MB beside it for the answers and smaller bodies under way. More at once is refused with 503,
// which the client may simply try again.
inline constexpr std::size_t kConnectionMemoryBudgetBytes = kMaxRequestBodyBytes + 16u * 1024u * 1024u;

class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t limit) : limit_(limit) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // True when `bytes` more fit under the limit, which then counts them.
  bool reserve(std::size_t bytes);
  void release(std::size_t bytes);

  // A holder begins or ends sending `body`; only the first reserves its size, only the last gives it
  // back. False (nothing counted) when the first does not fit.
  bool hold_shared(const std::string& body);
  void let_go_shared(const std::string& body);

  std::size_t limit() const { return limit_; }
  std::size_t held() const { return held_.load(std::memory_order_relaxed); }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> held_{0};
  std::mutex shared_mutex_;
  // Holders by body; a holder keeps its body alive, so an address here is never reused meanwhile.
  std::unordered_map<const std::string*, std::size_t> shared_holders_;
};

// The one budget every listener of this process shares.
MemoryBudget& connection_memory_budget();

// What one holder (a connection) has reserved from a budget; gives it all back when destroyed.
class BudgetShare {
 public:
  explicit BudgetShare(MemoryBudget& budget) : budget_(&budget) {}
  ~BudgetShare() {
    set(0);
    share(nullptr);
  }
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;

  // Moves the reservation to `bytes`; false (the reservation unchanged) when growing does not fit.
  bool set(std::size_t bytes);
  std::size_t held() const { return held_; }

  // Holds a shared body (one at a time) beside the bytes of its own, or none; false (the shared body
  // held before kept) when it does not fit.
  bool share(std::shared_ptr<const std::string> body);
  const std::shared_ptr<const std::string>& shared() const { return shared_; }

 private:
  MemoryBudget* budget_;
  std::size_t held_ = 0;
  std::shared_ptr<const std::string> shared_;
};

}  // namespace orvanta::daemon::http
