#pragma once
// Show files: written so that a crash or a full disk never leaves a half-written file in place of the
// target, and read back whole. The Shell never looks inside them.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/atomic_replace.h"
#include "common/result.h"

namespace orvanta::documents {

// Above the largest show the service's library bound lets a save write, so every saved show opens again,
// and far below what the page could hold in memory.
inline constexpr std::size_t kMaxShowFileBytes = 64u * 1024 * 1024;

// A show file the user picked or has on the recent list, read off the main thread: refused at once when
// it is no regular file ("PATH is not a regular file") or over kMaxShowFileBytes ("PATH is too large to
// be a show"); otherwise the system's text for what failed, after `failure_prefix` ("Could not read
// PATH: " when the prefix is empty).
Result<std::string> read_show_text(const std::string& path, const std::string& failure_prefix = {});

// Makes temporary names unique within the process; the process id makes them unique between processes.
extern std::atomic<std::uint64_t> SHOW_TEMP_SEQUENCE;

// The parent and final name of a target path as the user's text gives them: trailing slashes and "."
// components do not count, a path ending in ".." has no name, a root or empty path has no parent.
struct TargetParts {
  std::optional<std::filesystem::path> parent;  // empty path: the current directory
  std::optional<std::string> name;
};
TargetParts split_target(const std::string& path);

// ".<name>.<host>.<pid>.<sequence>.tmp" beside the target, <host> being temp_host_tag's; an invalid
// UTF-8 name gets replacement characters.
std::filesystem::path show_temp_path(const std::filesystem::path& parent, const std::string& name,
                                     const std::string& host_tag, long pid, std::uint64_t sequence);

// A show file's replacement: a fresh temporary file that keeps the target's permission bits, and a
// failed clean-up told inside the failure.
ReplaceOptions show_replace_options(const std::filesystem::path& temp);

// Writes `contents` to a fresh temporary file beside `path`, keeps the target's permission bits, syncs
// the data, renames it over the target and syncs the folder. Failure texts: "Show file has no parent directory",
// "Show file has no name", "Could not save show: …" (with the clean-up failure when there was one). Once
// the rename is done the show is saved whatever follows: a folder that cannot be synced then gives a
// warning (that the save may not survive a power cut) instead of a failure; the text is empty otherwise.
Result<std::string> write_show_atomically(const std::string& path, std::string_view contents,
                                          const ReplaceCalls& calls = ReplaceCalls::system());

}  // namespace orvanta::documents
