#pragma once
// Plain POSIX file work for the Shell, with the operating system's texts as errors.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvanta {

std::string os_error(int code);

Status write_all(int fd, std::string_view data);

// Flushes the file's data (not necessarily its metadata) to the storage device.
Status sync_data(int fd);

// Writes `text` to the open `fd` and closes it, also on failure; with `sync`, the data reaches the disk first.
Status write_and_close(int fd, std::string_view text, bool sync);

// Creates or truncates `file` and writes `text`; with `sync`, its data reaches the disk before success.
Status write_whole_file(const std::filesystem::path& file, std::string_view text, bool sync, mode_t mode = 0666);

// The whole file as bytes. `open_error` (when given) receives the error number of a failed open, 0 otherwise,
// so callers can tell a file that is not there from one that cannot be read.
Result<std::string> read_whole_file(const std::filesystem::path& file, int* open_error = nullptr);

// The whole file, which must be UTF-8. `missing` (when given) tells a file that does not exist apart.
Result<std::string> read_text_file(const std::filesystem::path& file, bool* missing = nullptr);

}  // namespace orvanta
