#pragma once
// The list of show files last saved or opened, most recent first, and its file "recent-files.json".
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace orvanta::documents {

inline constexpr std::size_t kRecentFilesLimit = 10;

// A missing, unreadable or malformed file gives an empty list; a longer list or duplicates load as they are.
std::vector<std::string> load_recent_files(const std::filesystem::path& file);

// `path` moved (or added) to the front, every other copy of it removed, cut to the limit.
std::vector<std::string> with_recent_file(std::vector<std::string> list, const std::string& path);

std::string recent_files_text(const std::vector<std::string>& list);

// Replaces the file's contents in place; fails with the operating system's text.
Status write_recent_files(const std::filesystem::path& file, const std::vector<std::string>& list);

// The first entry naming an existing regular file right now.
std::optional<std::string> first_existing_file(const std::vector<std::string>& list);

}  // namespace orvanta::documents
