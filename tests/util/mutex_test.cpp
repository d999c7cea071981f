/*
 * Checks how a lock that owns its data behaves when its holder throws, releases normally, competes
 * with another thread or waits on a condition. Locking returns a result that is either a guard or
 * a poisoned-lock error, so tests check ok() before reaching through the guard. The guard's scope
 * decides when the lock is released.
 */
#include "util/mutex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

TEST(Mutex, HolderThatThrowsPoisonsTheLockForEveryLaterUser) {
  Mutex<std::vector<int>> m;
  try {
    auto guard = m.lock();
    ASSERT_TRUE(guard.ok());
    (*guard)->push_back(1);
    // Unwinding destroys the guard before the catch runs, and that release poisons the lock.
    throw std::runtime_error("failed inside");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(m.is_poisoned());
  auto again = m.lock();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "poisoned lock: another task failed inside");
  auto tried = m.try_lock();
  ASSERT_FALSE(tried.ok());
  EXPECT_EQ(tried.error(), kPoisonedLock);
}

TEST(Mutex, NormalReleaseLeavesTheLockUsableAndKeepsTheData) {
  Mutex<int> m(41);
  {
    auto guard = m.lock();
    ASSERT_TRUE(guard.ok());
    **guard += 1;
  }
  EXPECT_FALSE(m.is_poisoned());
  EXPECT_EQ(**m.lock(), 42);
}

TEST(Mutex, TryLockIsEmptyWhileAnotherThreadHoldsIt) {
  Mutex<int> m;
  auto held = m.lock();
  ASSERT_TRUE(held.ok());
  std::thread other([&] {
    auto tried = m.try_lock();
    // A busy lock is a success holding no guard; an error would mean poisoned.
    ASSERT_TRUE(tried.ok());
    EXPECT_FALSE(tried->has_value());
  });
  other.join();
}

TEST(Mutex, AnExceptionAlreadyInFlightWhenLockingDoesNotPoison) {
  // A guard taken during unwinding (from a destructor) and released normally must not poison.
  Mutex<int> m;
  struct TakesLockOnDestruction {
    Mutex<int>& m;
    ~TakesLockOnDestruction() { auto g = m.lock(); }
  };
  try {
    // Destroyed while the exception below is unwinding, so its guard is both taken and released
    // with that exception in flight.
    TakesLockOnDestruction t{m};
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(m.is_poisoned());
}

TEST(Mutex, WaitUntilReportsSuccessWhenTheConditionHolds) {
  Mutex<bool> m(false);
  std::condition_variable cv;
  std::thread setter([&] {
    {
      auto g = m.lock();
      **g = true;
    }
    cv.notify_all();
  });
  {
    auto guard = m.lock();
    ASSERT_TRUE(guard.ok());
    auto waited = m.wait_until(*guard, cv, std::chrono::steady_clock::now() + std::chrono::seconds(5),
                               [](bool& done) { return done; });
    EXPECT_TRUE(waited.ok());
    EXPECT_TRUE(**guard);
  }
  // Joined after the guard's scope ends, as the setter may still need the lock.
  setter.join();
}

}  // namespace
}  // namespace orvanta
