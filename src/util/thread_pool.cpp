#include "util/thread_pool.h"

#include <cstdio>
#include <exception>

namespace orvanta {

ThreadPool::ThreadPool(std::string name, unsigned workers) : shared_(std::make_shared<Shared>()) {
  shared_->name = std::move(name);
  if (workers == 0) workers = 1;
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([shared = shared_] { work(shared); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_all();
  for (auto& t : threads_) {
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
  }
  shared_->wake.notify_one();
}

void ThreadPool::work(const std::shared_ptr<Shared>& shared) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->jobs.empty(); });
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
