#pragma once
// File work shared by the login-item backends: entries are small and written whole.
#include <filesystem>
#include <optional>
#include <string>

#include "util/result.h"

namespace orvanta::host::login_files {

// Creates the folder as needed, then replaces the file through a temporary beside it.
Status write_entry(const std::filesystem::path& file, const std::string& text);
// Removing an entry that is not there is no failure.
Status remove_entry(const std::filesystem::path& file);
// Empty when there is no entry; a failure when the system cannot tell.
Result<std::optional<std::string>> read_entry(const std::filesystem::path& file);

}  // namespace orvanta::host::login_files
