/*
 * Gathers the ways to stop into one flag under a mutex: watcher threads call request(), and wait()
 * returns the reason. The watchers are detached and keep a reference to the StopSignal, so it must
 * outlive them.
 */
#include "app/stop_signal.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace orvanta::daemon {

void StopSignal::request(std::string reason) {
  {
    std::lock_guard lock(mutex_);
    if (requested_) return;
    requested_ = true;
    reason_ = std::move(reason);
  }
  cv_.notify_all();
}

std::string StopSignal::wait() {
  std::unique_lock lock(mutex_);
  // The predicate also covers a request made before the wait began.
  cv_.wait(lock, [&] { return requested_; });
  return reason_;
}

void watch_stdin(StopSignal& stop, bool exit_on_close) {
  std::thread([&stop, exit_on_close] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "shutdown") {
        stop.request("shutdown requested on standard input");
        return;
      }
    }
    if (exit_on_close) stop.request("standard input closed");
  }).detach();
}

void watch_signals(StopSignal& stop) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // Threads started later inherit this mask, which leaves both signals to sigwait below instead of
  // their default action, ending the process.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // A client hanging up mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::thread([&stop, set] {
    int sig = 0;
    if (sigwait(&set, &sig) == 0) stop.request(sig == SIGTERM ? "SIGTERM received" : "SIGINT received");
  }).detach();
}

}  // namespace orvanta::daemon
