#include "app/config.h"

#include "http/request_guard.h"
#include "store/service_settings.h"

namespace orvanta::daemon {
namespace {

std::optional<int> parse_port(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  int value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9' || value > 65535) return -1;
    value = value * 10 + (*p - '0');
  }
  return value;
}

std::filesystem::path default_app_dir(const Environment& env) {
  if (const char* xdg = env("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "app.orvanta.Orvanta";
  if (const char* home = env("HOME"); home && *home) {
#ifdef __APPLE__
    return std::filesystem::path(home) / "Library/Application Support/app.orvanta.Orvanta";
#else
    return std::filesystem::path(home) / ".local/share/app.orvanta.Orvanta";
#endif
  }
  return std::filesystem::current_path();
}

}  // namespace

Result<Config> config_from_environment(const Environment& env) {
  Config c;
  const char* data = env("ORVANTA_DATA_DIR");
  const char* settings = env("ORVANTA_SETTINGS_PATH");
  c.data_dir = data && *data ? std::filesystem::path(data) : default_app_dir(env) / "presets";
  c.settings_path = settings && *settings ? std::filesystem::path(settings) : default_app_dir(env) / "settings.json";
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
