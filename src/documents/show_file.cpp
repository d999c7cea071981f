/*
 * Saves a show by replacing its file through a temporary one in the same folder, and reads shows
 * back under a size limit. A save splits the path into folder and name, sweeps out temporaries of
 * dead processes, builds a new temporary name from host, process id and a shared counter, and runs
 * the atomic replacement. Its result has three forms: a failure, success with a warning text, or
 * success with an empty text.
 */
#include "documents/show_file.h"

#include <unistd.h>

#include <vector>

#include "documents/show_temp_sweep.h"
#include "host/process.h"
#include "util/file_io.h"
#include "util/utf8.h"

namespace orvanta::documents {

namespace fs = std::filesystem;

// fetch_add hands out 0, 1, 2 and so on, so saves running at the same time get different names.
std::atomic<std::uint64_t> SHOW_TEMP_SEQUENCE{0};

// "/a/b/" gives parent "/a" and name "b"; "x" gives an empty parent and name "x"; "./x" gives
// parent "."; "a/.." gives parent "a" and no name.
TargetParts split_target(const std::string& path) {
  const bool rooted = !path.empty() && path.front() == '/';
  std::vector<std::string> parts;
  std::size_t start = 0;
  bool leading_dot = false;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "." && parts.empty() && !rooted && start == 0) leading_dot = true;
    else if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  TargetParts result;
  if (parts.empty()) {
    // "./" alone: its last component is the current directory, whose parent is "" and which has no name.
    if (leading_dot) result.parent = fs::path();
    return result;
  }
  std::string parent = rooted ? "/" : (leading_dot ? "." : "");
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    // The root already ends in a slash, so the parent of "/a/b" becomes "/a" and not "//a".
    if (!parent.empty() && parent.back() != '/') parent += '/';
    parent += parts[i];
  }
  result.parent = fs::path(parent);
  if (parts.back() != "..") result.name = parts.back();
  return result;
}

fs::path show_temp_path(const fs::path& parent, const std::string& name, const std::string& host_tag, long pid,
                        std::uint64_t sequence) {
  // show_temp_writer takes this name apart again: a change to the order or the separators must be
  // made there too, or leftovers are no longer found.
  const std::string file = "." + utf8_lossy(name) + "." + host_tag + "." + std::to_string(pid) + "." +
                           std::to_string(sequence) + ".tmp";
  return parent.empty() ? fs::path(file) : parent / file;
}

ReplaceOptions show_replace_options(const fs::path& temp) {
  // Exclusive creation: a leftover from a crashed process with the same id is never overwritten.
  return {.temp = temp, .exclusive = true, .mode = 0666, .keep_permissions = true, .cleanup_text = "could not remove temporary file", .cleanup_on_stderr = false};
}

Result<std::string> write_show_atomically(const std::string& path, std::string_view contents, const ReplaceCalls& calls) {
  const TargetParts parts = split_target(path);
  if (!parts.parent) return fail("Show file has no parent directory");
  if (!parts.name) return fail("Show file has no name");
  // Copies of this show left by saves killed mid-write, before this save adds its own.
  static const std::string host_tag = this_host_tag();
  // The process id is passed so that temporaries of other saves running in this process are left
  // alone.
  sweep_stale_show_temps(*parts.parent, *parts.name, host_tag, static_cast<long>(::getpid()), host::process_exists);
  const fs::path temp = show_temp_path(*parts.parent, *parts.name, host_tag, static_cast<long>(::getpid()),
                                       SHOW_TEMP_SEQUENCE.fetch_add(1));
  ReplaceOptions options = show_replace_options(temp);
  options.calls = calls;
  ReplaceStep failed_at = ReplaceStep::Create;
  if (auto saved = replace_file_atomically(fs::path(path), contents, options, &failed_at); !saved) {
    if (failed_at == ReplaceStep::SyncFolder)
      return "The show was saved, but its folder could not be synced to the disk (" + saved.error() +
             "), so the save may not survive a power cut";
    return fail("Could not save show: " + saved.error());
  }
  return std::string();
}

Result<std::string> read_show_text(const std::string& path, const std::string& failure_prefix) {
  FileRefusal refusal = FileRefusal::None;
  auto text = read_bounded_text_file(path, kMaxShowFileBytes, &refusal);
  if (text) return text;
  // These two refusals carry no system text and ignore failure_prefix.
  if (refusal == FileRefusal::NotRegular) return fail(path + " is not a regular file");
  if (refusal == FileRefusal::TooLarge) return fail(path + " is too large to be a show");
  return fail((failure_prefix.empty() ? "Could not read " + path + ": " : failure_prefix) + text.error());
}

}  // namespace orvanta::documents
