#pragma once
#include <atomic>

namespace orvanta::app {

// Registered before anything else: one approved close lets exactly one close request through.
struct CloseState {
  std::atomic<bool> close_approved{false};
};

}  // namespace orvanta::app
