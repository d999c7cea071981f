#include "common/atomic_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/os_error.h"

namespace orvanta {

namespace fs = std::filesystem;

namespace {

int full_sync(int fd) {
#ifdef __APPLE__
  // fsync on macOS stops at the drive's cache; F_FULLFSYNC reaches the medium. Some file systems
  // refuse it, and then fsync is the best there is.
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
  return ::fsync(fd);
}

class Replacement {
 public:
  Replacement(const fs::path& target, const ReplaceOptions& options, ReplaceStep* failed_at)
      : target_(target), options_(options), failed_at_(failed_at) {}

  Status run(std::string_view contents) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (options_.exclusive ? O_EXCL : O_TRUNC);
    fd_ = ::open(options_.temp.c_str(), flags, options_.mode);
    // Nothing to clean up: a temporary file that could not be created is not ours to delete.
    if (fd_ < 0) return failed(ReplaceStep::Create, errno);
    if (options_.keep_permissions) {
      struct stat existing {};
      if (::stat(target_.c_str(), &existing) == 0) {
        if (::fchmod(fd_, existing.st_mode & 07777) != 0) return abandon(ReplaceStep::Permissions, errno);
      } else if (errno != ENOENT) {
        return abandon(ReplaceStep::Permissions, errno);
      }
    }
    while (!contents.empty()) {
      const ssize_t n = options_.calls.write(fd_, contents.data(), contents.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return abandon(ReplaceStep::Write, errno);
      }
      contents.remove_prefix(static_cast<std::size_t>(n));
    }
    if (options_.calls.sync(fd_) != 0) return abandon(ReplaceStep::Sync, errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return abandon(ReplaceStep::Write, errno);
    if (options_.calls.rename(options_.temp.c_str(), target_.c_str()) != 0) return abandon(ReplaceStep::Rename, errno);
    return sync_folder();
  }

 private:
  Status failed(ReplaceStep step, int code) { return failed(step, os_error(code)); }
  Status failed(ReplaceStep step, std::string message) {
    if (failed_at_) *failed_at_ = step;
    return fail(std::move(message));
  }

  Status abandon(ReplaceStep step, int code) {
    std::string message = os_error(code);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (options_.calls.unlink(options_.temp.c_str()) != 0 && errno != ENOENT) {
      const std::string cleanup = options_.cleanup_text + ": " + os_error(errno);
      if (options_.cleanup_on_stderr) std::fprintf(stderr, "%s\n", cleanup.c_str());
      else message += "; " + cleanup;
    }
    return failed(step, std::move(message));
  }

  // Without this the rename lives only in memory: a crash can bring the old file back.
  Status sync_folder() {
    // The temporary file's folder is the target's, spelled as its owner worked it out.
    const fs::path parent = options_.temp.parent_path();
    const fs::path folder = parent.empty() ? fs::path(".") : parent;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failed(ReplaceStep::SyncFolder, errno);
    const int rc = options_.calls.sync(fd);
    const int code = errno;
    ::close(fd);
    if (rc != 0) return failed(ReplaceStep::SyncFolder, code);
    return success();
  }

  const fs::path& target_;
  const ReplaceOptions& options_;
  ReplaceStep* failed_at_;
  int fd_ = -1;
};

}  // namespace

ReplaceCalls ReplaceCalls::system() { return ReplaceCalls{::write, full_sync, ::rename, ::unlink}; }

Status replace_file_atomically(const fs::path& target, std::string_view contents, const ReplaceOptions& options,
                               ReplaceStep* failed_at) {
  return Replacement(target, options, failed_at).run(contents);
}

}  // namespace orvanta
