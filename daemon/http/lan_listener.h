#pragma once
// Companion access from other machines: while enabled, a second listener (on all interfaces unless
// told otherwise) at the LAN port serves the Companion routes only, each request checked against the
// stored password before anything else, with repeated failures from one address refused for a while.
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "companion/rate_limiter.h"
#include "http/http_listener.h"
#include "http/router.h"
#include "model/json.h"
#include "model/refusal.h"
#include "model/reporter.h"
#include "store/service_settings.h"

namespace orvanta::daemon::http {

// What the LAN listener allows. It faces the network, so besides the overall cap each address may
// hold only a few connections; a peer's password checks go one at a time, the others put off on the
// listener's loop without a worker, so one peer's requests cannot hold every worker.
ListenerLimits lan_limits();

class LanListener {
 public:
  using RouteInstaller = std::function<void(Router&)>;

  // `port_override` replaces the stored port (tests run several services side by side).
  LanListener(SettingsStore& settings, RouteInstaller routes, Reporter report, std::optional<int> port_override,
              std::string bind_address, ListenerLimits limits = lan_limits());
  ~LanListener();
  LanListener(const LanListener&) = delete;
  LanListener& operator=(const LanListener&) = delete;

  // Opens the listener when the stored settings say enabled.
  void start_from_settings();
  // Closes the listener and waits for its running requests, switched off before or now.
  void stop();

  Json settings_json() const;           // CompanionLanSettings
  Outcome<Json> put(const Json& body);  // PUT companion/lan: the new CompanionLanSettings

 private:
  int port() const;
  void open_locked();
  void close_locked();
  void finish_retired();
  // Answered when it refused the request itself; Later while the address's previous check runs.
  Checked guard(const Request& req, Answer& res);

  struct Open {
    Router router;
    std::unique_ptr<HttpListener> listener;
  };

  SettingsStore& settings_;
  RouteInstaller routes_;
  Reporter report_;
  std::optional<int> port_override_;
  std::string bind_address_;
  ListenerLimits limits_;
  companion::RateLimiter limiter_;

  mutable std::mutex mutex_;  // guards the listener, error_ and the retiring listeners
  std::unique_ptr<Open> open_;
  std::string error_;
  // Listeners switched off whose running requests are still finishing: nobody waits for them but
  // the end of the service.
  std::vector<std::future<void>> retiring_;
};

}  // namespace orvanta::daemon::http
