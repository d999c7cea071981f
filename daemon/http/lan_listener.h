#pragma once
// Companion access from other machines: while enabled, a second listener (on all interfaces unless
// told otherwise) at the LAN port serves the Companion routes only, each request checked against the
// stored password before anything else, with repeated failures from one address refused for a while.
#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "companion/rate_limiter.h"
#include "model/api_answer.h"
#include "model/reporter.h"
#include "store/service_settings.h"

namespace orvanta::daemon::http {

class LanListener {
 public:
  using RouteInstaller = std::function<void(httplib::Server&)>;

  // `port_override` replaces the stored port (tests run several services side by side).
  LanListener(SettingsStore& settings, RouteInstaller routes, Reporter report, std::optional<int> port_override,
              std::string bind_address);
  ~LanListener();
  LanListener(const LanListener&) = delete;
  LanListener& operator=(const LanListener&) = delete;

  // Opens the listener when the stored settings say enabled.
  void start_from_settings();
  void stop();

  Json settings_json() const;          // CompanionLanSettings
  ApiAnswer put(const Json& body);     // PUT companion/lan

 private:
  int port() const;
  void open_locked();
  void close_locked();
  httplib::Server::HandlerResponse guard(const httplib::Request& req, httplib::Response& res);

  SettingsStore& settings_;
  RouteInstaller routes_;
  Reporter report_;
  std::optional<int> port_override_;
  std::string bind_address_;
  companion::RateLimiter limiter_;

  mutable std::mutex mutex_;  // guards the listener and error_
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string error_;
};

}  // namespace orvanta::daemon::http
