/*
 * Turns environment variables into one Config and stops at the first value it cannot accept, so a
 * caller gets a complete Config or an error. The two paths are settled first, then the port, the
 * host and origins, and last the LAN settings. The helpers at the end derive file names from the
 * finished Config, which keeps those names in one place.
 */
#include "app/config.h"

#include "common/app_data_dir.h"
#include "http/request_guard.h"
#include "store/service_settings.h"

namespace orvanta::daemon {
namespace {

// Nothing for unset or empty, which keeps the default; -1 for a non-digit or a number that grows
// too long; otherwise the number. The size test runs before each digit is added, so value cannot
// overflow: 70000 comes back as it is, 700000 as -1, and the caller's range check refuses both.
std::optional<int> parse_port(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  int value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9' || value > 65535) return -1;
    value = value * 10 + (*p - '0');
  }
  return value;
}

bool is_set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

Result<Config> config_from_environment(const Environment& env) {
  Config c;
  const char* data = env("ORVANTA_DATA_DIR");
  const char* settings = env("ORVANTA_SETTINGS_PATH");
  // The Shell always names both; only a service started on its own needs the data folder, and then
  // the Shell's: both find the same presets and settings.
  if (is_set(data) && is_set(settings)) {
    c.data_dir = data;
    c.settings_path = settings;
  } else {
    // Reached when even one of the two paths is missing, so a failed lookup is an error although
    // the other path was given.
    auto app_dir = app_data_dir(env);
    if (!app_dir) return Error{app_dir.error()};
    c.data_dir = is_set(data) ? std::filesystem::path(data) : *app_dir / "presets";
    c.settings_path = is_set(settings) ? std::filesystem::path(settings) : *app_dir / "settings.json";
  }
  if (auto port = parse_port(env("ORVANTA_PORT"))) {
    if (*port < 1 || *port > 65535) return Error{"ORVANTA_PORT must be a port number from 1 to 65535."};
    c.port = *port;
  }
  if (const char* close = env("ORVANTA_EXIT_ON_STDIN_CLOSE")) c.exit_on_stdin_close = std::string(close) == "1";
  if (const char* host = env("ORVANTA_HOST")) c.host = std::string(host);
  c.allowed_origins = http::allowed_origins_from(env(http::kAllowedOriginsVariable));
  if (auto port = parse_port(env("ORVANTA_COMPANION_LAN_PORT"))) {
    if (*port < 1 || *port > 65535) return Error{"ORVANTA_COMPANION_LAN_PORT must be a port number from 1 to 65535."};
    c.companion_lan_port = *port;
  }
  if (const char* bind = env("ORVANTA_COMPANION_LAN_BIND"); bind && *bind) {
    if (!is_ipv4_address(bind)) return Error{"ORVANTA_COMPANION_LAN_BIND must be an IPv4 address such as 127.0.0.1."};
    c.companion_lan_bind = bind;
  }
  return c;
}

std::filesystem::path presets_file(const Config& config) { return config.data_dir / "presets.json"; }
std::filesystem::path mock_switcher_file(const Config& config) { return config.data_dir / "mock-switcher.json"; }
std::vector<std::filesystem::path> stored_files(const Config& config) {
  return {presets_file(config), mock_switcher_file(config), config.settings_path};
}

}  // namespace orvanta::daemon
