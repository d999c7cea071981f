#pragma once
// A fixed set of worker threads running queued jobs in order of arrival. The Shell keeps two: one for
// asynchronous commands and process event tasks, one for blocking file and service work.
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
    bool stopping = false;
  };
  static void work(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> threads_;
};

}  // namespace orvanta
