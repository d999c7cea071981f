/*
 * Deletes leftover temporary files beside the targets, matching them by the prefix that atomic
 * writes give their names. Errors skip the folder or file concerned and the sweep goes on.
 */
#include "store/temp_sweep.h"

#include <set>

#include "store/atomic_file.h"

namespace orvanta::daemon {
namespace fs = std::filesystem;

std::size_t sweep_stale_temp_files(const std::vector<fs::path>& targets, fs::file_time_type started) {
  std::size_t removed = 0;
  std::set<fs::path> folders;
  // A set, so a folder shared by several targets is scanned once.
  for (const auto& target : targets) folders.insert(target.parent_path().empty() ? fs::path(".") : target.parent_path());
  for (const auto& folder : folders) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) continue;
    for (const auto& entry : it) {
      const std::string name = entry.path().filename().string();
      bool ours = false;
      for (const auto& target : targets) {
        const std::string prefix = temp_file_prefix(target);
        // Something must follow the prefix: for a target "a.json", ".a.json.tmp-812-0" matches and
        // ".a.json.tmp-" does not.
        ours = ours || (target.parent_path() == entry.path().parent_path() && name.size() > prefix.size() &&
                        name.compare(0, prefix.size(), prefix) == 0);
      }
      if (!ours || !entry.is_regular_file(ec)) continue;
      const auto changed = fs::last_write_time(entry.path(), ec);
      // A file whose time cannot be read is kept.
      if (ec || changed >= started) continue;
      if (fs::remove(entry.path(), ec) && !ec) ++removed;
    }
  }
  return removed;
}

}  // namespace orvanta::daemon
