#pragma once
// The exclusive advisory lock on the logs folder's "orvanta.lock": every process writing to the same
// folder takes it around its size check, rotation and append, so writers never interleave or rotate
// the same file twice.
#include <filesystem>

#include "common/result.h"

namespace orvanta::logging {

inline constexpr const char* kLockFileName = "orvanta.lock";

class DirectoryLock {
 public:
  // Opens (creating, mode 0666 before the umask) and flocks the folder's lock file; blocks until free.
  // Fails with the system's error text.
  static Result<DirectoryLock> acquire(const std::filesystem::path& logs_dir);
  // The same for a lock file path joined once by the caller.
  static Result<DirectoryLock> acquire_file(const std::filesystem::path& lock_file);

  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  DirectoryLock(const DirectoryLock&) = delete;
  ~DirectoryLock() { release(); }

  // Unlocks, then closes. A failed unlock is written to standard error; the file is closed anyway.
  void release();

 private:
  explicit DirectoryLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace orvanta::logging
