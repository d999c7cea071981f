#pragma once
// The service's launch settings, all from the environment (it takes no arguments).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/app_data_dir.h"
#include "common/result.h"

namespace orvanta::daemon {

struct Config {
  std::filesystem::path data_dir;       // ORVANTA_DATA_DIR: the presets folder
  std::filesystem::path settings_path;  // ORVANTA_SETTINGS_PATH
  int port = 8090;                      // ORVANTA_PORT
  bool exit_on_stdin_close = false;     // ORVANTA_EXIT_ON_STDIN_CLOSE = "1"
  // ORVANTA_HOST: unset = the stored atemHost; set = that host, empty meaning no switcher.
  std::optional<std::string> host;
  std::vector<std::string> allowed_origins;  // ORVANTA_ALLOWED_ORIGINS
  std::optional<int> companion_lan_port;     // ORVANTA_COMPANION_LAN_PORT, replaces the stored port
  // ORVANTA_COMPANION_LAN_BIND: the IPv4 address the LAN listener binds; tests keep it on loopback.
  std::string companion_lan_bind = "0.0.0.0";
};

// The files the service keeps, each replaced atomically: presets, the mock switcher, settings.
std::filesystem::path presets_file(const Config& config);
std::filesystem::path mock_switcher_file(const Config& config);
std::vector<std::filesystem::path> stored_files(const Config& config);

using Environment = EnvironmentLookup;

// Missing folders default to the per-user data folder of the application; finding it can fail.
Result<Config> config_from_environment(const Environment& env);

}  // namespace orvanta::daemon
