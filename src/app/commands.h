#pragma once
#include "app/dispatcher.h"

namespace orvanta::app {

// Registers every command whose behaviour exists; each module adds its own in one line here.
void register_all_commands(Dispatcher& dispatcher);

// get_app_version, approve_close and approve_quit.
void register_shell_commands(Dispatcher& dispatcher);
// open_logs_folder.
void register_logging_commands(Dispatcher& dispatcher);
// save_show_file, read_recent_show_file, record_recent_file, get_most_recent_file, get_preferences,
// set_menu_bar_icon, set_launch_at_login.
void register_documents_commands(Dispatcher& dispatcher);
// check_daemon and restart_daemon.
void register_service_commands(Dispatcher& dispatcher);

}  // namespace orvanta::app
