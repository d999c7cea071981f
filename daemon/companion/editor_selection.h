#pragma once
// The preset the Editor has active (or none), reported by the Editor for Companion to follow.
#include <mutex>

#include "model/json.h"

namespace orvanta::daemon::companion {

class EditorSelection {
 public:
  void set(Json preset_id) {
    std::lock_guard lock(mutex_);
    preset_id_ = std::move(preset_id);
  }
  Json get() const {
    std::lock_guard lock(mutex_);
    return preset_id_;
  }

 private:
  mutable std::mutex mutex_;
  Json preset_id_ = nullptr;
};

}  // namespace orvanta::daemon::companion
