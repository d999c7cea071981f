#pragma once
// Which downloads the Shell saves for its page, and where. The web view refuses every download that
// the application does not accept; the page's own exports (a preset file) are the only ones taken.
#include <filesystem>
#include <set>
#include <string>

namespace orvanta::host {

// A download is the page's own when the page showing at `page_url` has the origin `app_origin` and
// the address is one the page made itself: a data: address, or a blob: address of that origin.
bool is_page_download(const std::string& app_origin, const std::string& page_url, const std::string& download_url);

// The page suggests the name; only its last path part is kept, and a name that is empty or names a
// folder ("." or "..") becomes "download".
std::string plain_file_name(const std::string& suggested);

// The first of "name.ext", "name (1).ext", "name (2).ext", … in `folder` that is neither there nor
// in `taken` (downloads still under way), so no download is written over an existing file.
std::filesystem::path free_download_path(const std::filesystem::path& folder, const std::string& file_name,
                                         const std::set<std::filesystem::path>& taken);

}  // namespace orvanta::host
