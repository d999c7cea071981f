#pragma once
// Something made from the whole library (an answer's bytes, the layouts it compares), kept and handed
// out until the library changes, so a read that finds it current makes nothing.
#include <functional>
#include <memory>
#include <mutex>

#include "presets/library_snapshot.h"

namespace orvanta::daemon {

template <typename T>
class LibraryCache {
 public:
  using Make = std::function<T(const LibrarySnapshot&)>;
  explicit LibraryCache(Make make) : make_(std::move(make)) {}

  // Whether what is kept was made from this snapshot's version, so `of` would make nothing.
  bool holds(const Library& library) {
    std::lock_guard lock(mutex_);
    return made_ && version_ == library->version;
  }

  // What `make` gives for this snapshot: the kept one when it was made from the same version.
  std::shared_ptr<const T> of(const Library& library) {
    {
      std::lock_guard lock(mutex_);
      if (made_ && version_ == library->version) return made_;
    }
    // Made outside the lock, so a slow make never holds up readers of a newer version; two readers
    // missing at once both make it, and the newer version is the one kept.
    auto made = std::make_shared<const T>(make_(*library));
    std::lock_guard lock(mutex_);
    if (!made_ || version_ < library->version) {
      made_ = made;
      version_ = library->version;
    }
    return made;
  }

 private:
  Make make_;
  std::mutex mutex_;
  std::shared_ptr<const T> made_;
  std::uint64_t version_ = 0;
};

}  // namespace orvanta::daemon
