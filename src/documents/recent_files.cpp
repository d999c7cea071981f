/*
 * Keeps a list of paths as a JSON array, newest first; the functions work on plain vectors and
 * remember nothing between calls, so a changed list lasts only once it is written back.
 */
#include "documents/recent_files.h"

#include <sys/stat.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "util/file_io.h"
#include "util/json_text.h"

namespace orvanta::documents {

std::vector<std::string> load_recent_files(const std::filesystem::path& file) {
  auto text = read_text_file(file);
  if (!text) return {};
  const auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, text that does not parse gives a discarded value, which is no array and
  // ends here too.
  if (!parsed.is_array()) return {};
  std::vector<std::string> list;
  list.reserve(parsed.size());
  for (const auto& entry : parsed) {
    if (!entry.is_string()) return {};
    list.push_back(entry.get<std::string>());
  }
  return list;
}

std::vector<std::string> with_recent_file(std::vector<std::string> list, const std::string& path) {
  // Paths are compared as exact text. Recording C in [A, B, C] gives [C, A, B]; an eleventh entry
  // falls off the end.
  list.erase(std::remove(list.begin(), list.end(), path), list.end());
  list.insert(list.begin(), path);
  if (list.size() > kRecentFilesLimit) list.resize(kRecentFilesLimit);
  return list;
}

std::string recent_files_text(const std::vector<std::string>& list) {
  return json_text(nlohmann::json(list));
}

Status write_recent_files(const std::filesystem::path& file, const std::vector<std::string>& list) {
  return write_whole_file(file, recent_files_text(list));
}

std::optional<std::string> first_existing_file(const std::vector<std::string>& list) {
  for (const auto& entry : list) {
    struct stat info {};
    // stat follows links, so a link to a regular file counts and a dangling one is passed over.
    if (::stat(entry.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return entry;
  }
  return std::nullopt;
}

}  // namespace orvanta::documents
