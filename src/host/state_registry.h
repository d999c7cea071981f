#pragma once
// One shared object per type for the life of the process. A second registration of a type is ignored,
// so the first object stays the one every thread sees.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace orvanta::host {

class StateRegistry {
 public:
  // True when `value` was registered, false when its type already had an object.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard<std::mutex> lock(mutex_);
    return objects_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  // Empty when the type was never registered.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(std::type_index(typeid(T)));
    if (it == objects_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace orvanta::host
