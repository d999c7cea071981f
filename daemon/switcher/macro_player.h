#pragma once
// Plays a macro's ops on its own thread at a frame rate: box ops of one frame at once, a sleep of N
// frames waits N frame periods on the monotonic clock (counted from the start, so waits never drift).
// One macro at a time: starting another stops the one playing, as a switcher does.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "macro/macro_ops.h"

namespace orvanta::daemon {

class MacroPlayer {
 public:
  // `apply` gets each box op in order; `finished` runs on the player's thread once a macro has
  // played to its end (not when stopped).
  MacroPlayer(std::function<void(const macro::MacroOp&)> apply, std::function<void()> finished);
  ~MacroPlayer();
  MacroPlayer(const MacroPlayer&) = delete;
  MacroPlayer& operator=(const MacroPlayer&) = delete;

  void play(macro::MacroOps ops, int frame_rate_hz);
  void stop();
  // True from play until the macro and `finished` are through, or it is stopped.
  bool playing() const;

 private:
  void stop_locked();
  void run(macro::MacroOps ops, std::chrono::steady_clock::duration frame, std::uint64_t generation);

  std::function<void(const macro::MacroOp&)> apply_;
  std::function<void()> finished_;
  // Held through play and stop, so that two callers never both start a thread; the player's own
  // thread never takes it.
  std::mutex control_mutex_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t generation_ = 0;  // bumped by play and stop: a thread whose number is old stops
  bool playing_ = false;
  std::thread thread_;
};

}  // namespace orvanta::daemon
