/*
 * Tests that the page and the address both belong to the application, cuts a suggested name to a
 * plain file name, and numbers a name until it is free in the folder. The last step joins its name
 * to the folder as given, so it relies on a name that was already cut.
 */
#include "host/page_downloads.h"

namespace orvanta::host {

namespace {

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// "orvanta://app" itself or anything under it, but not "orvanta://apple".
bool within_origin(const std::string& origin, const std::string& url) {
  return url == origin || starts_with(url, origin + "/");
}

}  // namespace

bool is_page_download(const std::string& app_origin, const std::string& page_url, const std::string& download_url) {
  if (!within_origin(app_origin, page_url)) return false;
  if (starts_with(download_url, "data:")) return true;
  return starts_with(download_url, "blob:") && within_origin(app_origin, download_url.substr(5));
}

std::string plain_file_name(const std::string& suggested) {
  const auto cut = suggested.find_last_of("/\\");
  std::string name = cut == std::string::npos ? suggested : suggested.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

std::filesystem::path free_download_path(const std::filesystem::path& folder, const std::string& file_name,
                                         const std::set<std::filesystem::path>& taken) {
  const std::filesystem::path plain(file_name);
  // Only the last extension is split off: "a.tar.gz" is tried next as "a.tar (1).gz".
  const std::string stem = plain.stem().string();
  const std::string extension = plain.extension().string();
  std::filesystem::path candidate = folder / plain;
  for (int n = 1;; ++n) {
    std::error_code ignored;
    // symlink_status does not follow links, so a link whose target is missing still counts as
    // taken.
    if (!taken.count(candidate) && !std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored)))
      return candidate;
    candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
  }
}

}  // namespace orvanta::host
