#pragma once
#include "app/dispatcher.h"

namespace orvanta::app {

// Registers every command whose behaviour exists; each module adds its own in one line here.
void register_all_commands(Dispatcher& dispatcher);

// get_app_version and approve_quit.
void register_shell_commands(Dispatcher& dispatcher);
// open_logs_folder.
void register_logging_commands(Dispatcher& dispatcher);

}  // namespace orvanta::app
