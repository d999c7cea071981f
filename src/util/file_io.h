#pragma once
// Plain POSIX file work for the Shell, with the operating system's texts as errors.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/os_error.h"
#include "common/result.h"

namespace orvanta {

// Creates or truncates `file` and writes `text` in place, unsynced: for files whose loss costs nothing
// (files that must survive a crash go through replace_file_atomically).
Status write_whole_file(const std::filesystem::path& file, std::string_view text);

// The whole file as bytes. `open_error` (when given) receives the error number of a failed open, 0 otherwise,
// so callers can tell a file that is not there from one that cannot be read.
Result<std::string> read_whole_file(const std::filesystem::path& file, int* open_error = nullptr);

// The whole file, which must be UTF-8. `missing` (when given) tells a file that does not exist apart.
Result<std::string> read_text_file(const std::filesystem::path& file, bool* missing = nullptr);

}  // namespace orvanta
