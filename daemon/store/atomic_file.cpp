#include "store/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "model/clock_text.h"

namespace orvanta::daemon {
namespace fs = std::filesystem;

namespace {

std::string sys_error() { return std::strerror(errno); }

Status sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Error{"Could not open folder " + folder.string() + ": " + sys_error()};
  const int rc = ::fsync(fd);
  const std::string err = rc != 0 ? sys_error() : std::string();
  ::close(fd);
  if (rc != 0) return Error{"Could not sync folder " + folder.string() + ": " + err};
  return {};
}

}  // namespace

std::string temp_file_prefix(const fs::path& path) { return "." + path.filename().string() + ".tmp-"; }

Status write_file_atomically(const fs::path& path, const std::string& content) {
  static std::atomic<unsigned> counter{0};
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Error{"Could not create folder " + folder.string() + ": " + ec.message()};

  const fs::path temp =
      folder / (temp_file_prefix(path) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Error{"Could not create " + temp.string() + ": " + sys_error()};
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string err = sys_error();
      ::close(fd);
      ::unlink(temp.c_str());
      return Error{"Could not write " + path.string() + ": " + err};
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const std::string err = sys_error();
    ::close(fd);
    ::unlink(temp.c_str());
    return Error{"Could not sync " + path.string() + ": " + err};
  }
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string err = sys_error();
    ::unlink(temp.c_str());
    return Error{"Could not replace " + path.string() + ": " + err};
  }
  return sync_folder(folder);
}

LoadedJson load_json_or_set_aside(const fs::path& path, const std::function<std::string(const Json&)>& accept,
                                  const std::function<void(const std::string&)>& report) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return {};
  std::string problem;
  Json value;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      problem = "it cannot be opened";
    } else {
      std::stringstream ss;
      ss << in.rdbuf();
      value = Json::parse(ss.str(), nullptr, /*allow_exceptions=*/false);
      if (value.is_discarded()) {
        problem = "it is not valid JSON";
      } else {
        problem = accept(value);
      }
    }
  }
  if (problem.empty()) return {true, std::move(value)};

  std::string stamp = iso_utc_now();
  for (char& c : stamp) {
    if (c == ':') c = '-';
  }
  fs::path aside = path;
  aside += ".unreadable-" + stamp;
  for (int n = 2; fs::exists(aside, ec); ++n) {
    aside = path;
    aside += ".unreadable-" + stamp + "-" + std::to_string(n);
  }
  fs::rename(path, aside, ec);
  if (ec) {
    report("Could not read " + path.string() + " (" + problem + ") and could not move it aside: " + ec.message() +
           "; starting empty without touching it.");
  } else {
    report("Could not read " + path.string() + " (" + problem + "); moved it to " + aside.string() +
           " and started empty.");
  }
  return {};
}

}  // namespace orvanta::daemon
