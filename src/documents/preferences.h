#pragma once
// "preferences.json": the one preference the Shell stores, whether the menu-bar icon is shown.
#include <filesystem>
#include <string>
#include <string_view>

#include "common/atomic_replace.h"
#include "common/result.h"

namespace orvanta::documents {

// The stored `menuBarIcon` (false when absent; other keys are ignored). The error is the reader's
// message with the line and column where the text went wrong.
Result<bool> parse_preferences(std::string_view text);

// A missing file is all defaults; any other failure: "Could not read preferences: …".
Result<bool> load_preferences(const std::filesystem::path& file);

std::string preferences_text(bool menu_bar_icon);

// Beside the file: "preferences.json.<pid>.tmp".
std::filesystem::path preferences_temp_path(const std::filesystem::path& file, long pid);

// The preferences' replacement: the temporary file is created or truncated (a leftover of this
// process id is simply reused), and a failed clean-up goes to standard error.
ReplaceOptions preferences_replace_options(const std::filesystem::path& temp);

// Writes `menuBarIcon` alone through the temporary file and a rename. Fails with
// "Could not save preferences: …"; a temporary file that cannot be removed is reported on stderr. Once
// the rename is done the file holds the new value: a folder that cannot be synced then is logged as a
// warning and the save counts as done.
Status save_preferences(const std::filesystem::path& file, bool menu_bar_icon,
                        const ReplaceCalls& calls = ReplaceCalls::system());

}  // namespace orvanta::documents
