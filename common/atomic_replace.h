#pragma once
// One way to replace a file whole: a temporary file beside the target, its data synced to the medium,
// renamed over the target, then the folder synced so that the rename itself survives a crash. Every
// failure leaves the target as it was and removes the temporary file. What differs between the
// program's files (how the temporary file is named and created, its permissions, how a failed clean-up
// is told) is an option.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace orvanta {

// The system calls a replacement makes, so a test can make one step fail.
struct ReplaceCalls {
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*sync)(int fd);  // the data of a file, or a folder's entries
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);

  static ReplaceCalls system();
};

enum class ReplaceStep { Create,
                         Permissions,
                         Write,
                         Sync,
                         Rename,
                         SyncFolder };

struct ReplaceOptions {
  std::filesystem::path temp;  // beside the target, so the rename stays within one file system
  // Exclusive: an existing file at `temp` (a crashed process's leftover) fails the replacement instead
  // of being overwritten. Otherwise `temp` is created or truncated.
  bool exclusive = true;
  mode_t mode = 0666;             // of a new temporary file, before the file-creation mask
  bool keep_permissions = false;  // the replacement takes the permission bits of the file it replaces
  // How a temporary file that cannot be removed is told: appended to the failure as
  // "; <cleanup_text>: <error>", or, with `cleanup_on_stderr`, as a line "<cleanup_text>: <error>" on
  // standard error, leaving the failure to name the step that failed.
  std::string cleanup_text = "could not remove temporary file";
  bool cleanup_on_stderr = false;
  ReplaceCalls calls = ReplaceCalls::system();
};

// Replaces `target` with `contents`. A failure's text is the operating system's message for the step
// that failed (plus the clean-up failure, as the options say); `failed_at`, when given, receives the step.
Status replace_file_atomically(const std::filesystem::path& target, std::string_view contents,
                               const ReplaceOptions& options, ReplaceStep* failed_at = nullptr);

}  // namespace orvanta
