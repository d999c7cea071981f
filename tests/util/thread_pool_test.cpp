#include "util/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// Jobs that wait for one another: each arrives, then waits until `expected` have arrived or its
// patience runs out. A pool that ran fewer of them at once would leave every one of them waiting.
class Gathering {
 public:
  Gathering(int expected, std::chrono::milliseconds patience) : expected_(expected), patience_(patience) {}

  void arrive_and_wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++arrived_;
    ++present_;
    most_present_ = std::max(most_present_, present_);
    all_here_.notify_all();
    if (!all_here_.wait_for(lock, patience_, [&] { return arrived_ >= expected_; })) timed_out_ = true;
    --present_;
  }

  int arrived() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrived_;
  }
  int most_present() {
    std::lock_guard<std::mutex> lock(mutex_);
    return most_present_;
  }
  bool timed_out() {
    std::lock_guard<std::mutex> lock(mutex_);
    return timed_out_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_here_;
  const int expected_;
  const std::chrono::milliseconds patience_;
  int arrived_ = 0;
  int present_ = 0;
  int most_present_ = 0;
  bool timed_out_ = false;
};

TEST(ThreadPool, RunsAsManyJobsAtOnceAsItHasWorkers) {
  Gathering gathering(6, 5s);
  {
    ThreadPool pool("test", 6);
    for (int i = 0; i < 6; ++i) pool.post([&] { gathering.arrive_and_wait(); });
  }
  EXPECT_EQ(gathering.arrived(), 6);
  EXPECT_FALSE(gathering.timed_out());
  EXPECT_EQ(gathering.most_present(), 6);
}

TEST(ThreadPool, NeverRunsMoreJobsAtOnceThanItHasWorkers) {
  // Twelve jobs waiting for each other on three workers: only three can be inside at any time, so each
  // three give up waiting in turn, until the last three find all twelve arrived.
  Gathering gathering(12, 100ms);
  {
    ThreadPool pool("test", 3);
    for (int i = 0; i < 12; ++i) pool.post([&] { gathering.arrive_and_wait(); });
  }
  EXPECT_EQ(gathering.arrived(), 12);
  EXPECT_LE(gathering.most_present(), 3);
}

TEST(ThreadPool, RunsJobsInOrderOfArrivalOnOneWorker) {
  std::vector<int> order;
  {
    ThreadPool pool("test", 1);
    for (int i = 0; i < 50; ++i) pool.post([&order, i] { order.push_back(i); });
  }
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST(ThreadPool, AJobPostedFromInsideAJobRunsToo) {
  std::atomic<int> done{0};
  {
    ThreadPool pool("test", 2);
    pool.post([&] {
      pool.post([&] { done += 10; });
      done += 1;
    });
    for (int i = 0; i < 200 && done.load() != 11; ++i) std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(done.load(), 11);
}

TEST(ThreadPool, AJobThatThrowsLeavesItsWorkerRunningTheNextOnes) {
  std::atomic<int> done{0};
  {
    ThreadPool pool("test", 1);
    pool.post([] { throw std::runtime_error("failed inside"); });
    pool.post([&] { ++done; });
  }
  EXPECT_EQ(done.load(), 1);
}

}  // namespace
}  // namespace orvanta
