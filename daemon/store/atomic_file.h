#pragma once
// Files the service owns are replaced whole: a fresh temporary file beside the target, its data
// synced, then renamed over the target and the folder synced. A kill at any instant leaves the old
// or the new content, never a mixture.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/atomic_replace.h"
#include "common/result.h"
#include "model/json.h"
#include "model/reporter.h"

namespace orvanta::daemon {

// ".<name>.tmp-<pid>-<sequence>" beside the file.
std::filesystem::path service_temp_path(const std::filesystem::path& path, long pid, unsigned sequence);
// The service's replacement: an exclusive, owner-only temporary file.
ReplaceOptions service_replace_options(const std::filesystem::path& temp);

// Creates the folder as needed, then replaces the file; the failure names the step and the file.
Status write_file_atomically(const std::filesystem::path& path, const std::string& content);

// The start of every temporary file name of `path`'s writes: ".<name>.tmp-", then the writer's
// process id, "-" and a sequence number.
std::string temp_file_prefix(const std::filesystem::path& path);

// What reading a JSON file at start found.
struct LoadedJson {
  bool present = false;  // false: no file yet, or it was unreadable and moved aside
  Json value;
  std::string problem;                            // why an unreadable file was not used; empty otherwise
  std::optional<std::filesystem::path> moved_to;  // where an unreadable file went, when it could be moved
};

// "<name>.unreadable-<UTC time>" beside `path`, with "-2", "-3" … after it when that name is taken:
// where something the service cannot read is kept, never overwriting an earlier one.
std::filesystem::path unreadable_path(const std::filesystem::path& path);

// Reads a JSON file that `accept` must approve (returns an empty text when the content is usable,
// else why it is not). A file that cannot be read or is not usable, or anything in its place that is
// not a file (a named pipe, a folder, a device, a link in a loop: never opened to wait on), is
// renamed to "<name>.unreadable-<UTC time>" (never overwritten) and a line goes to `report`; the
// caller then starts empty for it. A link to nothing is no data yet, told in a line.
LoadedJson load_json_or_set_aside(const std::filesystem::path& path,
                                  const std::function<std::string(const Json&)>& accept,
                                  const Reporter& report);

}  // namespace orvanta::daemon
