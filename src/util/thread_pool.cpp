/*
 * Runs posted jobs on threads that post() starts on demand and that loop in work(). Queue,
 * counters and stop flag live in a Shared block that each worker co-owns, so a detached worker can
 * still use them after the pool object is gone.
 */
#include "util/thread_pool.h"

#include <cstdio>
#include <exception>

namespace orvanta {

ThreadPool::ThreadPool(std::string name, unsigned workers)
    : shared_(std::make_shared<Shared>()), max_workers_(workers == 0 ? 1 : workers) {
  shared_->name = std::move(name);
}

ThreadPool::~ThreadPool() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    // Taken out under the lock but joined without it, because the workers need the mutex to finish
    // the queue.
    threads.swap(threads_);
  }
  shared_->wake.notify_all();
  for (auto& t : threads) {
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else
      t.join();
  }
}

void ThreadPool::post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->jobs.push_back(std::move(job));
    // Compares counts because a woken worker stays counted as idle until it holds the lock: with
    // one idle worker and two queued jobs, 2 > 1 starts another thread.
    if (!shared_->stopping && shared_->jobs.size() > shared_->idle && threads_.size() < max_workers_)
      threads_.emplace_back([shared = shared_] { work(shared); });
  }
  shared_->wake.notify_one();
}

void ThreadPool::work(const std::shared_ptr<Shared>& shared) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(shared->mutex);
      ++shared->idle;
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->jobs.empty(); });
      --shared->idle;
      // An empty queue after the wait means the pool is stopping; while jobs remain, they are run
      // first.
      if (shared->jobs.empty()) return;
      job = std::move(shared->jobs.front());
      shared->jobs.pop_front();
    }
    try {
      job();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Could not finish a %s job: %s\n", shared->name.c_str(), e.what());
    } catch (...) {
      std::fprintf(stderr, "Could not finish a %s job: unknown failure\n", shared->name.c_str());
    }
    // Drop the job (and whatever it captured) before waiting again.
    job = nullptr;
  }
}

}  // namespace orvanta
