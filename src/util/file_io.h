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

// Why a file the user named was not read at all.
enum class FileRefusal { None,
                         NotRegular,
                         TooLarge };

// The whole of a file the user named, which must be UTF-8, read only when it is a regular file of at
// most `max_bytes`: a FIFO, a device or a folder is refused without waiting on it (`refusal` says so,
// and the error is empty), as is a file over the limit, also one that grows past it while it is read.
// Any other failure is the operating system's text, or "stream did not contain valid UTF-8".
Result<std::string> read_bounded_text_file(const std::filesystem::path& file, std::size_t max_bytes,
                                           FileRefusal* refusal);

}  // namespace orvanta
