/*
 * Keeps the log files bounded by renaming and appending under the folder lock.
 * prepare_logs_folder() readies the folder; append_line() then measures the current file, shifts
 * the set if the new line would not fit, and writes. Measuring, renaming and writing share one
 * hold of the lock, so another process that takes it can't change the files in between.
 */
#include "logging/log_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "logging/directory_lock.h"
#include "logging/system_text.h"
#include "util/paths.h"

namespace orvanta::logging {

namespace fs = std::filesystem;

namespace {

// Size of `path`, 0 when it does not exist.
Result<std::uintmax_t> size_or_zero(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return static_cast<std::uintmax_t>(info.st_size);
  if (errno == ENOENT) return std::uintmax_t{0};
  return fail(errno_text(errno));
}

Status delete_oversized(const fs::path& logs_dir) {
  for (const char* name : kLogFileNames) {
    const fs::path path = logs_dir / name;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) continue;
      return fail(errno_text(errno));
    }
    // A file of exactly kFileLimit bytes is kept.
    if (static_cast<std::uintmax_t>(info.st_size) > kFileLimit && ::unlink(path.c_str()) != 0)
      return fail(errno_text(errno));
  }
  return success();
}

// Shifts .2 → .3, .1 → .2, current → .1; files that do not exist are skipped.
Status rotate(const LogFolder& folder) {
  // Goes from the oldest file down, since rename() replaces its target: only the last file's
  // content is lost. Starting with the current file would overwrite .1 before it had moved on.
  for (std::size_t i = folder.files.size() - 1; i > 0; --i) {
    const fs::path& from = folder.files[i - 1];
    const fs::path& to = folder.files[i];
    if (std::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT) return fail(errno_text(errno));
  }
  return success();
}

Status append_whole(const fs::path& path, std::string_view line) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno_text(errno));
  std::size_t written = 0;
  // write() may take only part of the line, so the loop continues from the first byte not yet
  // written.
  while (written < line.size()) {
    const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of zero sets no errno, so EIO is reported for it.
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(errno_text(error));
    }
    written += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0) return fail(errno_text(errno));
  return success();
}

}  // namespace

Status prepare_logs_folder(const fs::path& logs_dir) {
  const std::string prefix = "Could not initialize logs: ";
  if (auto created = orvanta::ensure_directory(logs_dir); !created) return fail(prefix + created.error());
  std::error_code ec;
  fs::permissions(logs_dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return fail(prefix + ec.message());
  // Taken after the folder exists, because the lock file lives inside it; held until this function
  // returns.
  auto lock = DirectoryLock::acquire(logs_dir);
  if (!lock) return fail(prefix + lock.error());
  if (auto cleaned = delete_oversized(logs_dir); !cleaned) return fail(prefix + cleaned.error());
  return success();
}

// Joins from the member dir, which is initialised first; the parameter has been moved from by
// then.
LogFolder::LogFolder(fs::path logs_dir) : dir(std::move(logs_dir)), lock_file(dir / kLockFileName) {
  for (std::size_t i = 0; i < files.size(); ++i) files[i] = dir / kLogFileNames[i];
}

Status append_line(const LogFolder& folder, std::string_view line) {
  // Such a line would not fit even an empty file, so rotating could not help.
  if (line.size() > kFileLimit) return fail(kRecordTooLong);
  auto lock = DirectoryLock::acquire_file(folder.lock_file);
  if (!lock) return fail(lock.error());
  const fs::path& current = folder.files[0];
  auto size = size_or_zero(current);
  if (!size) return fail(size.error());
  // With 1,048,500 bytes in the file, a line of 76 bytes still fits exactly, while one of 77
  // rotates first. The append below then creates a new current file.
  if (*size + line.size() > kFileLimit) {
    if (auto rotated = rotate(folder); !rotated) return rotated;
  }
  return append_whole(current, line);
}

Status append_line(const fs::path& logs_dir, std::string_view line) { return append_line(LogFolder(logs_dir), line); }

}  // namespace orvanta::logging
