#pragma once
// Plain POSIX file work for the documents module, with the operating system's texts as errors.
#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvanta::documents {

std::string os_error(int code);

Status write_all(int fd, std::string_view data);

// Flushes the file's data (not necessarily its metadata) to the storage device.
Status sync_data(int fd);

// Creates or truncates `file` and writes `text`; with `sync`, its data reaches the disk before success.
Status write_whole_file(const std::filesystem::path& file, std::string_view text, bool sync);

// The whole file, which must be UTF-8. `missing` (when given) tells a file that does not exist apart.
Result<std::string> read_text_file(const std::filesystem::path& file, bool* missing = nullptr);

}  // namespace orvanta::documents
