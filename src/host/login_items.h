#pragma once
// Login-item backends behind host::LoginItems: a per-user launch agent (a property list in
// ~/Library/LaunchAgents) on macOS, an XDG autostart entry (~/.config/autostart) elsewhere. Both are
// plain files, so both build and are tested on every platform.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/facilities.h"
#include "common/result.h"

namespace orvanta::host {

struct LoginItemConfig {
  std::string app_name;                    // names the entry's file and its label
  std::filesystem::path program;           // what the system starts at login
  std::vector<std::string> args;           // extra launch arguments
  std::map<std::string, std::string> env;  // HOME, XDG_CONFIG_HOME
};

// "Orvanta", no extra arguments, the running executable, the process environment; the platform's kind.
Result<std::unique_ptr<LoginItems>> make_platform_login_items();

std::unique_ptr<LoginItems> make_launch_agent_login_items(LoginItemConfig config);
std::unique_ptr<LoginItems> make_xdg_autostart_login_items(LoginItemConfig config);

// The texts the backends write, exposed so their escaping can be checked.
std::string launch_agent_plist(const std::string& label, const std::vector<std::string>& program_arguments);
std::string xdg_autostart_entry(const std::string& name, const std::vector<std::string>& command);
// One argument of an Exec line: quoted when needed, then escaped as a desktop-entry string value.
std::string desktop_exec_argument(const std::string& argument);

}  // namespace orvanta::host
