/*
 * Reads and writes whole files through POSIX descriptors, opened close-on-exec so that programs
 * started meanwhile do not inherit them. Both readers gather their bytes in read_to_end;
 * read_text_file adds a UTF-8 check to read_whole_file, while read_bounded_text_file opens the
 * file itself because it must inspect the descriptor before reading.
 */
#include "util/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "util/utf8.h"

namespace orvanta {

namespace {

// write() may take only part of the data, so the view shrinks by what was taken until nothing is
// left. An interrupted call wrote nothing and is simply repeated.
Status write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error(errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return success();
}

// Reads `fd` to its end into `text`; false once more than `max_bytes` came (the rest is not read).
Result<bool> read_to_end(int fd, std::string& text, std::size_t max_bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error(errno));
    }
    // Checked before appending, so `text` never exceeds the limit. A file of exactly `max_bytes`
    // still passes, since the read after it returns 0.
    if (text.size() + static_cast<std::size_t>(n) > max_bytes) return false;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

Status write_whole_file(const std::filesystem::path& file, std::string_view text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(os_error(errno));
  Status written = write_all(fd, text);
  // close() can be the first to report a failed write, so its error counts, but it must not
  // replace an earlier one from write_all.
  if (::close(fd) != 0 && written) written = fail(os_error(errno));
  return written;
}

Result<std::string> read_whole_file(const std::filesystem::path& file, int* open_error) {
  if (open_error) *open_error = 0;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (open_error) *open_error = errno;
    return fail(os_error(errno));
  }
  std::string text;
  // The largest size_t as limit means no limit, so the bool inside the result needs no check here.
  auto read = read_to_end(fd, text, std::numeric_limits<std::size_t>::max());
  ::close(fd);
  if (!read) return fail(read.error());
  return text;
}

Result<std::string> read_text_file(const std::filesystem::path& file, bool* missing) {
  int open_error = 0;
  auto text = read_whole_file(file, &open_error);
  // `open_error` stays 0 once the file is open, so a later read or UTF-8 failure is not taken for
  // a file that does not exist.
  if (missing) *missing = open_error == ENOENT;
  if (!text) return text;
  if (!is_valid_utf8(*text)) return fail("stream did not contain valid UTF-8");
  return text;
}

Result<std::string> read_bounded_text_file(const std::filesystem::path& file, std::size_t max_bytes,
                                           FileRefusal* refusal) {
  *refusal = FileRefusal::None;
  // Non-blocking, so that opening a FIFO nobody writes to returns at once instead of waiting for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(os_error(errno));
  // Closes the descriptor on each of the many returns below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // Asks the open descriptor, not the path, so the file checked is the file read even if the path
  // is replaced in between.
  if (::fstat(fd, &info) != 0) return fail(os_error(errno));
  if (!S_ISREG(info.st_mode)) {
    *refusal = FileRefusal::NotRegular;
    return fail("");
  }
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
    *refusal = FileRefusal::TooLarge;
    return fail("");
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(info.st_size));
  // The size from fstat may be out of date by now, so the limit is applied again to the bytes that
  // really arrive.
  auto read = read_to_end(fd, text, max_bytes);
  if (!read) return fail(read.error());
  if (!*read) {
    // It grew past the limit while it was read.
    *refusal = FileRefusal::TooLarge;
    return fail("");
  }
  if (!is_valid_utf8(text)) return fail("stream did not contain valid UTF-8");
  return text;
}

}  // namespace orvanta
