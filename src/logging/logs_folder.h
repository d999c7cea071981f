#pragma once
// The logs folder as the user reaches it: shown in the system's file manager from the preferences.
#include <filesystem>

#include "host/facilities.h"
#include "common/result.h"

namespace orvanta::logging {

// "logs" under the application data directory.
std::filesystem::path logs_folder(const std::filesystem::path& data_dir);

// Creates the folder if needed and asks `opener` to show it. Fails with "Could not open logs folder:
// {error}" or "The logs folder path is not valid UTF-8."
Status open_logs_folder(host::Opener& opener, const std::filesystem::path& data_dir);

}  // namespace orvanta::logging
