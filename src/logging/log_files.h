#pragma once
// The rotating files of the logs folder: orvanta.log (current) and orvanta.1.log ... orvanta.3.log
// (older, .1 the newest), each at most kFileLimit bytes. Every operation here runs under the folder's
// DirectoryLock, so it is one step for all processes sharing the folder.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace orvanta::logging {

inline constexpr std::uintmax_t kFileLimit = 1'048'576;
inline constexpr std::array<const char*, 4> kLogFileNames = {"orvanta.log", "orvanta.1.log", "orvanta.2.log",
                                                             "orvanta.3.log"};
inline constexpr const char* kRecordTooLong = "Log record exceeds file limit";

// One logs folder's paths, joined once: the logger writes many records a second to the same folder.
struct LogFolder {
  explicit LogFolder(std::filesystem::path logs_dir);
  std::filesystem::path dir;
  std::filesystem::path lock_file;
  std::array<std::filesystem::path, kLogFileNames.size()> files;  // in kLogFileNames' order
};

// Creates `logs_dir` (and missing parents), makes it owner-only and deletes log files larger than the
// limit, under the folder lock. Fails with "Could not initialize logs: {system text}".
Status prepare_logs_folder(const std::filesystem::path& logs_dir);

// Appends one whole record line to orvanta.log, rotating first when it would pass the limit. Fails
// with the bare system text, or kRecordTooLong; the folder lock is released before it returns.
Status append_line(const LogFolder& folder, std::string_view line);
Status append_line(const std::filesystem::path& logs_dir, std::string_view line);

}  // namespace orvanta::logging
