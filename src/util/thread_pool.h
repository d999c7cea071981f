#pragma once
// Up to a fixed number of worker threads running queued jobs in order of arrival. The Shell keeps two:
// one for asynchronous commands and process event tasks, one for blocking file and service work. A
// worker starts when a job finds none idle, not with the pool: the pools are built before the window,
// and dozens of thread starts there would hold back the Editor page's load.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvanta {

class ThreadPool {
 public:
  ThreadPool(std::string name, unsigned workers);
  // Finishes queued jobs, then joins. When the last owner lets go from inside one of the pool's own jobs,
  // that worker is detached instead and ends by itself once its job returns.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // A job that throws is reported on standard error; the worker keeps running.
  void post(std::function<void()> job);

 private:
  struct Shared {
    std::string name;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    unsigned idle = 0;  // workers waiting for a job
    bool stopping = false;
  };
  static void work(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  unsigned max_workers_;
  std::vector<std::thread> threads_;  // guarded by shared_->mutex
};

}  // namespace orvanta
