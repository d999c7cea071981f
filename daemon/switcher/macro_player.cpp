/*
 * Runs one macro at a time on a thread of its own and hands its box ops to a callback. Each play
 * or stop raises generation_, and a running thread compares it with the number it was started with
 * before every op and during every sleep. control_mutex_ puts callers in line, while mutex_ guards
 * what the thread shares with them.
 */
#include "switcher/macro_player.h"

#include <algorithm>

namespace orvanta::daemon {

MacroPlayer::MacroPlayer(std::function<void(const macro::MacroOp&)> apply, std::function<void()> finished)
    : apply_(std::move(apply)), finished_(std::move(finished)) {}

MacroPlayer::~MacroPlayer() { stop(); }

void MacroPlayer::stop() {
  std::lock_guard control(control_mutex_);
  stop_locked();
}

void MacroPlayer::stop_locked() {
  std::thread old;
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    playing_ = false;
    old = std::move(thread_);
  }
  wake_.notify_all();
  // Joined with mutex_ released, because the old thread needs it to see the new generation.
  // Neither callback may call play or stop: the thread would be joining itself.
  if (old.joinable()) old.join();
}

void MacroPlayer::play(macro::MacroOps ops, int frame_rate_hz) {
  std::lock_guard control(control_mutex_);
  stop_locked();
  // A rate of 0 or less counts as 1, which avoids dividing by zero.
  const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / std::max(1, frame_rate_hz)));
  std::lock_guard lock(mutex_);
  playing_ = true;
  thread_ = std::thread([this, ops = std::move(ops), frame, generation = generation_]() mutable {
    run(std::move(ops), frame, generation);
  });
}

bool MacroPlayer::playing() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

void MacroPlayer::run(macro::MacroOps ops, std::chrono::steady_clock::duration frame, std::uint64_t generation) {
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t frames_waited = 0;
  for (const macro::MacroOp& op : ops) {
    if (op.kind == macro::OpKind::Sleep) {
      frames_waited += static_cast<std::uint64_t>(op.value);
      // At 25 Hz, sleeps of 10 and 5 frames end 400 ms and 600 ms after the start, however long
      // the ops between them took.
      const auto due = start + frame * static_cast<std::int64_t>(frames_waited);
      std::unique_lock lock(mutex_);
      if (wake_.wait_until(lock, due, [&] { return generation_ != generation; })) return;
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      if (generation_ != generation) return;
    }
    // Called without mutex_, so the callback may take its owner's locks.
    apply_(op);
  }
  {
    std::lock_guard lock(mutex_);
    if (generation_ != generation) return;
  }
  // Still playing until what follows the end is done too: whoever waits for the end sees its effects.
  finished_();
  std::lock_guard lock(mutex_);
  if (generation_ == generation) playing_ = false;
}

}  // namespace orvanta::daemon
