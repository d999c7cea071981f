/*
 * Ties an exclusive flock() to the life of an object that owns the descriptor. Acquiring opens the
 * file and waits for the lock; destruction or release() gives both back. A descriptor of -1 means
 * nothing is held.
 */
#include "logging/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "logging/system_text.h"

namespace orvanta::logging {

Result<DirectoryLock> DirectoryLock::acquire(const std::filesystem::path& logs_dir) {
  return acquire_file(logs_dir / kLockFileName);
}

Result<DirectoryLock> DirectoryLock::acquire_file(const std::filesystem::path& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno_text(errno));
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // Saved first because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    return fail(errno_text(error));
  }
  return DirectoryLock(fd);
}

// The source is left with -1, so its destructor doesn't close the descriptor now owned here.
DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

void DirectoryLock::release() {
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_UN) != 0) write_stderr_line("Could not unlock Orvanta logs: " + errno_text(errno));
  ::close(std::exchange(fd_, -1));
}

}  // namespace orvanta::logging
