#pragma once
// The bodies of the documents module's commands, each answering the JSON result or the user's text.
// src/app/commands_documents.cpp registers them with the dispatcher, which has checked the arguments.
#include <string>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "common/result.h"

namespace orvanta::documents {

using CommandAnswer = Result<nlohmann::ordered_json>;

inline constexpr const char* kNotPicked = "The show file was not selected in the save dialog";
inline constexpr const char* kNotRecent = "The show is not in the recent files list";
inline constexpr const char* kNotChosen = "The show file was not chosen in a dialog or from the recent files list";

// Runs on the blocking pool: the permission check, then the atomic write.
CommandAnswer save_show_file(const host::AppHandle& app, const std::string& path, const std::string& contents);
// Runs on the blocking pool: the recent-list gate under the lock, the read after releasing it. A show
// read this way may then be saved straight back to its file.
CommandAnswer read_recent_show_file(const host::AppHandle& app, const std::string& path);
// Only a path picked in a dialog this run, or one already on the list, is recorded (kNotChosen).
CommandAnswer record_recent_file(const host::AppHandle& app, const std::string& path);
CommandAnswer get_most_recent_file(const host::AppHandle& app);
CommandAnswer get_preferences(const host::AppHandle& app);
CommandAnswer set_menu_bar_icon(const host::AppHandle& app, bool enabled);
CommandAnswer set_launch_at_login(const host::AppHandle& app, bool enabled);

}  // namespace orvanta::documents
