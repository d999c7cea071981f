#pragma once
// File work shared by the login-item backends: entries are small and written whole, and each backend
// differs only in where its entry lives, what it says and how a desktop may switch it off.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/login_items.h"
#include "common/atomic_replace.h"
#include "common/result.h"

namespace orvanta::host::login_files {

// Beside the entry: "<file>.<pid>.tmp".
std::filesystem::path entry_temp_path(const std::filesystem::path& file, long pid);
// An entry's replacement: the temporary file is created or truncated, owner-writable and readable by all.
ReplaceOptions entry_replace_options(const std::filesystem::path& temp);

// Creates the folder as needed, then replaces the file through a temporary beside it.
Status write_entry(const std::filesystem::path& file, const std::string& text);
// Removing an entry that is not there is no failure.
Status remove_entry(const std::filesystem::path& file);
// Empty when there is no entry; a failure when the system cannot tell.
Result<std::optional<std::string>> read_entry(const std::filesystem::path& file);

struct EntryFormat {
  Result<std::filesystem::path> (*entry_file)(const LoginItemConfig& config);
  // `command` is the program followed by its arguments.
  std::string (*entry_text)(const std::string& app_name, const std::vector<std::string>& command);
  // Whether an entry that is present still starts the program.
  bool (*entry_active)(const std::string& text);
};

// A login item that is on exactly while its entry file is there and active.
std::unique_ptr<LoginItems> make_entry_file_login_items(LoginItemConfig config, EntryFormat format);

}  // namespace orvanta::host::login_files
