#pragma once
// Every fixed time of the Shell in one place, so tests can shrink them without touching behaviour.
#include <chrono>
#include <vector>

namespace orvanta {

using Millis = std::chrono::milliseconds;

struct Timings {
  Millis readiness_wait{30'000};   // launch until ORVANTA_DAEMON_READY
  Millis graceful_stop{3'000};     // "shutdown" written, then kill
  Millis after_kill_wait{5'000};   // kill sent, waiting for the end to be recorded
  Millis request_timeout{12'000};  // every Shell request to the service
  Millis status_poll{1'000};       // connection-status thread period
  // The wait before each automatic restart; as many attempts as delays fit in the window.
  std::vector<Millis> recovery_delays{Millis{1'000}, Millis{5'000}, Millis{15'000}};
  Millis recovery_window{60'000};

  static const Timings& standard() {
    static const Timings t{};
    return t;
  }
};

}  // namespace orvanta
