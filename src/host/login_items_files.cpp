#include "host/login_items_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "util/file_io.h"
#include "util/utf8.h"

namespace orvanta::host::login_files {

namespace fs = std::filesystem;

namespace {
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
  Status written = write_and_close(fd, text, /*sync=*/true);
  if (written && ::rename(temp.c_str(), file.c_str()) != 0) written = fail(os_error(errno));
  if (!written) {
    ::unlink(temp.c_str());
    return fail("Could not write " + shown(file) + ": " + written.error());
  }
  return success();
}

Status remove_entry(const fs::path& file) {
  if (::unlink(file.c_str()) != 0 && errno != ENOENT)
    return fail("Could not remove " + shown(file) + ": " + os_error(errno));
  return success();
}

Result<std::optional<std::string>> read_entry(const fs::path& file) {
  int open_error = 0;
  auto text = read_whole_file(file, &open_error);
  if (!text) {
    if (open_error == ENOENT || open_error == ENOTDIR) return std::optional<std::string>{};
    return fail("Could not read " + shown(file) + ": " + text.error());
  }
  return std::optional<std::string>(std::move(*text));
}

}  // namespace orvanta::host::login_files
