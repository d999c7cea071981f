/*
 * Owns the parts of the service and decides the order in which they come and go. The constructor
 * wires them together, start() loads what is stored, picks a target and opens the listeners, and
 * stop() ends the work and saves the mock. The API server works on the shared ApiContext, whose
 * callback leads back into connect(). The frame rate is read from settings_ at each call of its
 * lambdas, so a changed setting needs no rewiring.
 */
#include "app/service.h"

#include "switcher/atem/atem_switcher.h"

namespace orvanta::daemon {

// Members are initialized in the header's order, so config_ and report_ must stay declared before
// the stores, and mock_ before targets_.
Service::Service(Config config, Reporter report)
    : config_(std::move(config)),
      report_(std::move(report)),
      settings_(config_.settings_path, report_),
      presets_(presets_file(config_), report_),
      mock_(std::make_shared<MockSwitcher>(mock_switcher_file(config_), report_, 1)),
      targets_(mock_, [this](const std::string& host) { return atem::make_atem_switcher(host, report_); }),
      recalls_(
          targets_, [this] { return settings_.get().frame_rate_hz; }, report_) {
  // ctx_ is still null here, because the context needs *lan_ first. The lambda reads ctx_ only
  // when called, so routes can be installed only once the context below exists.
  lan_ = std::make_unique<http::LanListener>(
      settings_, [this](http::Router& router) { http::install_companion_routes(router, *ctx_); }, report_,
      config_.companion_lan_port, config_.companion_lan_bind);
  ctx_ = std::make_unique<http::ApiContext>(http::ApiContext{
      settings_, presets_, targets_, recalls_, selection_, *lan_, report_,
      [this](const std::string& host) { return connect(host); }});
  mock_->set_frame_rate_source([this] { return settings_.get().frame_rate_hz; });
  targets_.set_connection_listener([this](const SwitcherStatus& status) {
    if (status.connection != "connected") recalls_.cancel_live("The connection to the ATEM switcher was lost.");
  });
}

Service::~Service() { stop(); }

// A refused host returns before any recall or setting is touched. An empty or non-IPv4 host counts
// as Invalid; a well-formed address that fails counts as Unreachable.
Outcome<SwitcherStatus> Service::connect(const std::string& host) {
  if (auto s = targets_.connect(host); !s) {
    return Refusal{host.empty() || !is_ipv4_address(host) ? RefusalKind::Invalid : RefusalKind::Unreachable, s.error()};
  }
  // After the switch, so that no recall can slip in between and keep driving the old target.
  recalls_.cancel_all("The switcher was changed while the recall was under way.");
  auto stored = settings_.change([&](const ServiceSettings& current) -> Result<ServiceSettings> {
    ServiceSettings next = current;
    next.atem_host = host;
    return next;
  });
  // Only reported, since the switch has already happened and the answer describes the target now
  // in use.
  if (!stored) report_("Could not remember the ATEM address: " + stored.error());
  return targets_.current()->status();
}

Status Service::start() {
  settings_.load();
  presets_.load();
  mock_->load();
  const auto settings = settings_.get();
  if (auto s = mock_->set_super_source_count(settings.mock_super_source_count); !s) {
    report_("Could not save the mock switcher: " + s.error());
  }
  const std::string host = config_.host ? *config_.host : settings.atem_host;
  if (!host.empty()) {
    // A failed connection does not end the start: the service goes on to open its port.
    if (auto s = targets_.connect(host); !s) report_("Could not connect to the ATEM at " + host + ": " + s.error());
  }
  server_ = std::make_unique<http::ApiServer>(*ctx_, config_.allowed_origins);
  // Bound before the LAN listener starts, so a port that cannot be had ends the start with neither
  // listener answering.
  if (auto s = server_->bind(config_.port); !s) return s;
  lan_->start_from_settings();
  server_->start();
  return {};
}

// The flag makes the destructor's call harmless after an explicit stop. The target changes and the
// mock is saved only after both listeners were told to stop.
void Service::stop() {
  if (stopped_) return;
  stopped_ = true;
  recalls_.cancel_all("The background service is stopping.");
  if (lan_) lan_->stop();
  if (server_) server_->stop();
  if (auto s = targets_.connect(""); !s) report_("Could not return to the mock switcher: " + s.error());
  if (auto s = mock_->save(); !s) report_("Could not save the mock switcher: " + s.error());
}

}  // namespace orvanta::daemon
