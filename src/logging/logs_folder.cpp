#include "logging/logs_folder.h"

#include "util/paths.h"
#include "util/utf8.h"

namespace orvanta::logging {

std::filesystem::path logs_folder(const std::filesystem::path& data_dir) { return data_dir / "logs"; }

Status open_logs_folder(host::Opener& opener, const std::filesystem::path& data_dir) {
  const std::filesystem::path folder = logs_folder(data_dir);
  if (auto created = orvanta::ensure_directory(folder); !created)
    return fail("Could not open logs folder: " + created.error());
  // The opener takes text; a path that is not UTF-8 would reach it changed.
  if (!is_valid_utf8(folder.native())) return fail("The logs folder path is not valid UTF-8.");
  if (auto opened = opener.open_path(folder.native()); !opened)
    return fail("Could not open logs folder: " + opened.error());
  return success();
}

}  // namespace orvanta::logging
