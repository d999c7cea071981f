#pragma once
// When the supervisor restarts a stopped service on its own: a growing delay before each attempt,
// and no more attempts once the window holds as many as there are delays. Pure: the supervisor
// passes the instants in and does the waiting and starting itself.
#include <chrono>
#include <cstddef>
#include <deque>
#include <vector>

#include "util/timings.h"

namespace orvanta::service {

class RecoveryPolicy {
 public:
  using Instant = std::chrono::steady_clock::time_point;

  // `delays[n]` comes before the attempt that finds n attempts in the window; their number is the limit.
  RecoveryPolicy(std::vector<Millis> delays, Millis window);

  struct Decision {
    bool exhausted = false;
    std::size_t attempt = 0;  // 1-based number of the attempt to make
    Millis delay{0};          // how long to wait before it
  };

  // What to do about a service found stopped at `now`; forgets attempts that have left the window.
  Decision on_stopped(Instant now);
  // An automatic restart begins at `now`.
  void attempt_begun(Instant now);
  // The user restarted the service, or the exhausted wait ended: the history starts again.
  void start_afresh();

  std::size_t attempts_in_window() const { return attempts_.size(); }

 private:
  std::vector<Millis> delays_;
  Millis window_;
  std::deque<Instant> attempts_;
};

}  // namespace orvanta::service
