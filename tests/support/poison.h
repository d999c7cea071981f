#pragma once
// Leaves a lock as a task that failed while holding it would, for tests of what the Shell does with
// a poisoned lock.
#include <stdexcept>

#include "util/mutex.h"

namespace orvanta::testing {

template <class T>
void poison(Mutex<T>& mutex) {
  try {
    auto guard = mutex.lock();
    throw std::runtime_error("a task failed while holding the lock");
  } catch (const std::runtime_error&) {
  }
  if (!mutex.is_poisoned()) throw std::logic_error("the lock did not become poisoned");
}

}  // namespace orvanta::testing
