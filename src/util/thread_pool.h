#pragma once
// A fixed set of worker threads running queued jobs in order of arrival. The Shell keeps two: one for
// asynchronous commands and process event tasks, one for blocking file and service work.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvanta {

class ThreadPool {
 public:
  ThreadPool(std::string name, unsigned workers);
  ~ThreadPool();  // finishes queued jobs, then joins
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // A job that throws is reported on standard error; the worker keeps running.
  void post(std::function<void()> job);

 private:
  void work();

  std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvanta
