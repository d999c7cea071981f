#include "documents/show_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "documents/show_temp_sweep.h"
#include "host/process.h"
#include "util/file_io.h"
#include "util/utf8.h"

namespace orvanta::documents {

namespace fs = std::filesystem;

std::atomic<std::uint64_t> SHOW_TEMP_SEQUENCE{0};

namespace {

// Closes the descriptor and deletes the temporary file after a failure past its creation.
Status abandon_temp(int fd, const fs::path& temp, const std::string& error) {
  ::close(fd);
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
    return fail("Could not save show: " + error + "; could not remove temporary file: " + os_error(errno));
  return fail("Could not save show: " + error);
}

}  // namespace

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
    if (!parent.empty() && parent.back() != '/') parent += '/';
    parent += parts[i];
  }
  result.parent = fs::path(parent);
  if (parts.back() != "..") result.name = parts.back();
  return result;
}

fs::path show_temp_path(const fs::path& parent, const std::string& name, long pid, std::uint64_t sequence) {
  const std::string file = "." + utf8_lossy(name) + "." + std::to_string(pid) + "." + std::to_string(sequence) + ".tmp";
  return parent.empty() ? fs::path(file) : parent / file;
}

Status write_show_atomically(const std::string& path, std::string_view contents) {
  const TargetParts parts = split_target(path);
  if (!parts.parent) return fail("Show file has no parent directory");
  if (!parts.name) return fail("Show file has no name");
  // Copies of this show left by saves killed mid-write, before this save adds its own.
  sweep_stale_show_temps(*parts.parent, *parts.name, static_cast<long>(::getpid()), host::process_exists);
  const fs::path target(path);
  const fs::path temp = show_temp_path(*parts.parent, *parts.name, static_cast<long>(::getpid()),
                                       SHOW_TEMP_SEQUENCE.fetch_add(1));

  // Exclusive creation: a leftover from a crashed process with the same id is never overwritten.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fail("Could not save show: " + os_error(errno));

  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (::fchmod(fd, existing.st_mode & 07777) != 0) return abandon_temp(fd, temp, os_error(errno));
  } else if (errno != ENOENT) {
    return abandon_temp(fd, temp, os_error(errno));
  }
  if (auto written = write_all(fd, contents); !written) return abandon_temp(fd, temp, written.error());
  if (auto synced = sync_data(fd); !synced) return abandon_temp(fd, temp, synced.error());
  if (::rename(temp.c_str(), target.c_str()) != 0) return abandon_temp(fd, temp, os_error(errno));
  ::close(fd);
  return success();
}

}  // namespace orvanta::documents
