#include "store/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "common/os_error.h"
#include "model/clock_text.h"

namespace orvanta::daemon {
namespace fs = std::filesystem;

std::string temp_file_prefix(const fs::path& path) { return "." + path.filename().string() + ".tmp-"; }

fs::path service_temp_path(const fs::path& path, long pid, unsigned sequence) {
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  return folder / (temp_file_prefix(path) + std::to_string(pid) + "-" + std::to_string(sequence));
}

ReplaceOptions service_replace_options(const fs::path& temp) {
  // Owner-only: the settings hold the Companion password's hash. A temporary file that cannot be
  // removed is named in the failure, which reaches the service's one output channel.
  return {.temp = temp, .exclusive = true, .mode = 0600, .keep_permissions = false, .cleanup_text = "could not remove temporary file", .cleanup_on_stderr = false};
}

Status write_file_atomically(const fs::path& path, const std::string& content) {
  static std::atomic<unsigned> counter{0};
  const fs::path temp = service_temp_path(path, static_cast<long>(::getpid()), counter.fetch_add(1));
  const fs::path folder = temp.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Error{"Could not create folder " + folder.string() + ": " + ec.message()};

  ReplaceStep failed_at{};
  Status replaced = replace_file_atomically(path, content, service_replace_options(temp), &failed_at);
  if (replaced) return replaced;
  switch (failed_at) {
    case ReplaceStep::Create:
      return Error{"Could not create " + temp.string() + ": " + replaced.error()};
    case ReplaceStep::Permissions:
    case ReplaceStep::Write:
      return Error{"Could not write " + path.string() + ": " + replaced.error()};
    case ReplaceStep::Sync:
      return Error{"Could not sync " + path.string() + ": " + replaced.error()};
    case ReplaceStep::Rename:
      return Error{"Could not replace " + path.string() + ": " + replaced.error()};
    case ReplaceStep::SyncFolder:
      return Error{"Could not sync folder " + folder.string() + ": " + replaced.error()};
  }
  return replaced;
}

fs::path unreadable_path(const fs::path& path) {
  std::string stamp = iso_utc_now();
  for (char& c : stamp) {
    if (c == ':') c = '-';
  }
  std::error_code ec;
  fs::path aside = path;
  aside += ".unreadable-" + stamp;
  // A link set aside earlier counts as taken even when it leads nowhere.
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
    aside = path;
    aside += ".unreadable-" + stamp + "-" + std::to_string(n);
  }
  return aside;
}

namespace {

std::string kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// What stands at a data file's place, judged before it is opened: opening a named pipe waits for a
// writer, and a device may never end. A link is followed to what it leads to.
struct DataFileEntry {
  bool absent = false;      // nothing there, or a link to nothing: no data yet
  std::string problem;      // why it cannot be read as a file; empty when it can
  std::string dangling_to;  // the missing target of a link
};

DataFileEntry nothing_there(std::string dangling_to = {}) { return DataFileEntry{true, {}, std::move(dangling_to)}; }
DataFileEntry unusable(std::string problem) { return DataFileEntry{false, std::move(problem), {}}; }

DataFileEntry look_at(const fs::path& path) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) return nothing_there();
    return unusable("it cannot be looked at (" + os_error(errno) + ")");
  }
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0) {
    if (S_ISREG(target.st_mode)) return {};
    return unusable((S_ISLNK(entry.st_mode) ? "it is a link to " : "it is ") + kind_of(target.st_mode) + ", not a file");
  }
  const int error = errno;
  if (error == ELOOP) return unusable("it is a link that leads round in a loop");
  if (error == ENOENT && S_ISLNK(entry.st_mode)) {
    std::error_code ec;
    return nothing_there(fs::read_symlink(path, ec).string());
  }
  return unusable("it cannot be looked at (" + os_error(error) + ")");
}

// The whole content of a regular file; the problem otherwise. Opened without waiting, in case a
// named pipe took the file's place since it was looked at.
std::string read_regular_file(const fs::path& path, std::string& content) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "it cannot be opened (" + os_error(errno) + ")";
  std::string problem;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    problem = "it cannot be opened (" + os_error(errno) + ")";
  } else if (!S_ISREG(st.st_mode)) {
    problem = "it is " + kind_of(st.st_mode) + ", not a file";
  } else {
    char chunk[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n > 0) {
        content.append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        problem = "it cannot be read (" + os_error(errno) + ")";
        break;
      }
    }
  }
  ::close(fd);
  return problem;
}

}  // namespace

LoadedJson load_json_or_set_aside(const fs::path& path, const std::function<std::string(const Json&)>& accept,
                                  const Reporter& report) {
  std::error_code ec;
  const DataFileEntry entry = look_at(path);
  if (entry.absent) {
    if (!entry.dangling_to.empty()) {
      // Nothing was there to read, so nothing is lost; the first change stores a file in the link's place.
      report(path.string() + " is a link to " + entry.dangling_to +
             ", which does not exist; starting empty, and the first change is stored in a file in the link's place.");
    }
    return {};
  }
  std::string problem = entry.problem;
  Json value;
  if (problem.empty()) {
    std::string text;
    problem = read_regular_file(path, text);
    if (problem.empty()) {
      value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
      if (value.is_discarded()) {
        problem = "it is not valid JSON";
      } else {
        problem = accept(value);
      }
    }
  }
  if (problem.empty()) {
    LoadedJson loaded;
    loaded.present = true;
    loaded.value = std::move(value);
    return loaded;
  }

  const fs::path aside = unreadable_path(path);
  fs::rename(path, aside, ec);
  LoadedJson set_aside;
  set_aside.problem = problem;
  if (ec) {
    report("Could not read " + path.string() + " (" + problem + ") and could not move it aside: " + ec.message() +
           "; starting empty without touching it.");
  } else {
    report("Could not read " + path.string() + " (" + problem + "); moved it to " + aside.string() +
           " and started empty.");
    set_aside.moved_to = aside;
  }
  return set_aside;
}

}  // namespace orvanta::daemon
