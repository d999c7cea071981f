#include "host/login_items_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "util/utf8.h"

namespace orvanta::host::login_files {

namespace fs = std::filesystem;

namespace {
std::string os_error(int code) { return std::strerror(code); }
// Messages go to the page as JSON text, which must be UTF-8 even when HOME is not.
std::string shown(const fs::path& path) { return utf8_lossy(path.native()); }
}  // namespace

Status write_entry(const fs::path& file, const std::string& text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return fail("Could not create " + shown(file.parent_path()) + ": " + ec.message());
  const fs::path temp = file.string() + "." + std::to_string(::getpid()) + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("Could not write " + shown(temp) + ": " + os_error(errno));
  std::string_view rest = text;
  int error = 0;
  while (!rest.empty() && !error) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), file.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return fail("Could not write " + shown(file) + ": " + os_error(error));
  }
  return success();
}

Status remove_entry(const fs::path& file) {
  if (::unlink(file.c_str()) != 0 && errno != ENOENT)
    return fail("Could not remove " + shown(file) + ": " + os_error(errno));
  return success();
}

Result<std::optional<std::string>> read_entry(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
    return fail("Could not read " + shown(file) + ": " + os_error(errno));
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return fail("Could not read " + shown(file) + ": " + os_error(code));
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(text));
}

}  // namespace orvanta::host::login_files
