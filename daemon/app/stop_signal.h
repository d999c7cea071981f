#pragma once
// What ends the service: the line "shutdown" on standard input, standard input closing (when asked
// to), or SIGTERM/SIGINT. Whoever comes first wakes the main thread.
#include <condition_variable>
#include <mutex>
#include <string>

namespace orvanta::daemon {

class StopSignal {
 public:
  void request(std::string reason);
  // Blocks until a stop is requested; the reason.
  std::string wait();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool requested_ = false;
  std::string reason_;
};

// Watches standard input on a detached thread.
void watch_stdin(StopSignal& stop, bool exit_on_close);
// Blocks SIGTERM, SIGINT and SIGPIPE in every thread started after this call, and turns the first two
// into a stop request. Call before starting any thread.
void watch_signals(StopSignal& stop);

}  // namespace orvanta::daemon
