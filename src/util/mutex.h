#pragma once
// A mutex owning its data. A holder that unwinds with an exception leaves the lock poisoned, and every
// later user sees that as a failure carrying kPoisonedLock instead of reading half-updated data.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "common/result.h"

namespace orvanta {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";
// What a caller of try_lock() tells the user when another thread holds the lock.
inline constexpr const char* kWouldBlock = "try_lock failed because the operation would block";

template <class T>
class Mutex;

template <class T>
class MutexGuard {
 public:
  MutexGuard(MutexGuard&& other) noexcept
      : owner_(std::exchange(other.owner_, nullptr)), lock_(std::move(other.lock_)),
        exceptions_at_entry_(other.exceptions_at_entry_) {}
  MutexGuard& operator=(MutexGuard&&) = delete;
  ~MutexGuard() {
    if (owner_ && std::uncaught_exceptions() > exceptions_at_entry_) owner_->poisoned_ = true;
  }

  T& operator*() { return owner_->value_; }
  T* operator->() { return &owner_->value_; }
  const T& operator*() const { return owner_->value_; }
  const T* operator->() const { return &owner_->value_; }

  // Condition-variable waits need the raw lock; the data stays guarded while waiting.
  std::unique_lock<std::mutex>& raw() { return lock_; }

 private:
  friend class Mutex<T>;
  MutexGuard(Mutex<T>* owner, std::unique_lock<std::mutex> lock)
      : owner_(owner), lock_(std::move(lock)), exceptions_at_entry_(std::uncaught_exceptions()) {}

  Mutex<T>* owner_;
  std::unique_lock<std::mutex> lock_;
  int exceptions_at_entry_;
};

template <class T>
class Mutex {
 public:
  Mutex() = default;
  explicit Mutex(T value) : value_(std::move(value)) {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  Result<MutexGuard<T>> lock() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (poisoned_) return fail(kPoisonedLock);
    return MutexGuard<T>(this, std::move(lock));
  }

  // Empty when another thread holds the lock; a failure when the lock is poisoned.
  Result<std::optional<MutexGuard<T>>> try_lock() {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return std::optional<MutexGuard<T>>{};
    if (poisoned_) return fail(kPoisonedLock);
    return std::optional<MutexGuard<T>>(MutexGuard<T>(this, std::move(lock)));
  }

  bool is_poisoned() const { return poisoned_; }

  // Waits on `cv` until `done` holds or `deadline` passes; reports a lock poisoned during the wait.
  template <class Clock, class Duration, class Pred>
  Status wait_until(MutexGuard<T>& guard, std::condition_variable& cv,
                    std::chrono::time_point<Clock, Duration> deadline, Pred done) {
    cv.wait_until(guard.raw(), deadline, [&] { return poisoned_ || done(*guard); });
    if (poisoned_) return fail(kPoisonedLock);
    return success();
  }

 private:
  friend class MutexGuard<T>;
  std::mutex mutex_;
  // Atomic because is_poisoned() reads it without taking the lock.
  std::atomic<bool> poisoned_{false};
  T value_{};
};

struct Unit {};

}  // namespace orvanta
