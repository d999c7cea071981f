#include "http/lan_listener.h"

#include "companion/credentials.h"
#include "companion/lan_password.h"
#include "http/json_reply.h"
#include "http/request_guard.h"

namespace orvanta::daemon::http {

ListenerLimits lan_limits() {
  ListenerLimits limits;
  // Password checks are the work here; a check that must wait for the address's previous one is
  // put off on the listener's loop rather than held on a worker, so a few workers suffice.
  limits.workers = 4;
  limits.max_connections = 2048;
  limits.max_connections_per_peer = 16;
  // Companion sends only small bodies from the LAN; the room for a whole library is for the Editor on
  // loopback, so other machines keep the limit they always had.
  limits.max_body_bytes = kMaxLanRequestBodyBytes;
  return limits;
}

LanListener::LanListener(SettingsStore& settings, RouteInstaller routes, Reporter report,
                         std::optional<int> port_override, std::string bind_address, ListenerLimits limits)
    : settings_(settings),
      routes_(std::move(routes)),
      report_(std::move(report)),
      port_override_(port_override),
      bind_address_(std::move(bind_address)),
      limits_(limits) {}

LanListener::~LanListener() { stop(); }

int LanListener::port() const { return port_override_ ? *port_override_ : settings_.get().lan.port; }

void LanListener::start_from_settings() {
  const auto s = settings_.get();
  std::lock_guard lock(mutex_);
  if (s.lan.enabled && !s.lan.password_hash.empty()) open_locked();
}

void LanListener::stop() {
  {
    std::lock_guard lock(mutex_);
    close_locked();
  }
  // At the service's end, what the LAN requests use must outlive them.
  finish_retired();
}

Json LanListener::settings_json() const {
  const auto s = settings_.get();
  Json j = Json::object();
  j["enabled"] = s.lan.enabled;
  j["port"] = port();
  std::lock_guard lock(mutex_);
  if (!error_.empty()) j["error"] = error_;
  return j;
}

Outcome<Json> LanListener::put(const Json& body) {
  if (!body.contains("enabled") || !body["enabled"].is_boolean()) {
    return Refusal{RefusalKind::Invalid, "Say whether LAN access is on (enabled: true or false)."};
  }
  const bool enable = body["enabled"].get<bool>();
  std::optional<std::string> new_hash;
  if (body.contains("password") && !body["password"].is_null()) {
    if (!body["password"].is_string()) return Refusal{RefusalKind::Invalid, "The LAN password must be text."};
    const auto password = body["password"].get<std::string>();
    if (auto form = companion::check_password_form(password); !form) return Refusal{RefusalKind::Invalid, form.error()};
    auto hashed = companion::hash_password(password);
    if (!hashed) return Refusal{RefusalKind::Failed, hashed.error()};
    new_hash = *hashed;
  }
  auto stored = settings_.change([&](const ServiceSettings& current) -> Result<ServiceSettings> {
    ServiceSettings next = current;
    if (new_hash) next.lan.password_hash = *new_hash;
    if (enable && next.lan.password_hash.empty()) {
      return Error{"Set a LAN password of 8 to 128 printable ASCII characters to enable LAN access."};
    }
    next.lan.enabled = enable;
    return next;
  });
  if (!stored) {
    const bool refused = !new_hash && enable;
    return Refusal{refused ? RefusalKind::Invalid : RefusalKind::Failed, stored.error()};
  }
  {
    std::lock_guard lock(mutex_);
    // A new password alone keeps the port and its connections: every request is checked against the
    // stored password, so a client on the old one is refused at its next request, while closing the
    // connections after this answer would reset a request already on its way.
    if (!enable) close_locked();
    else if (!open_) open_locked();
  }
  return settings_json();
}

void LanListener::close_locked() {
  error_.clear();
  std::erase_if(retiring_, [](std::future<void>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  if (!open_) return;
  // Switching off answers at once: the port closes now, and requests still running (a recall
  // playing its move) finish on their own, their connections closed after them.
  open_->listener->stop_accepting();
  retiring_.push_back(std::async(std::launch::async, [open = std::move(open_)] { open->listener->stop(); }));
}

void LanListener::finish_retired() {
  std::vector<std::future<void>> retiring;
  {
    std::lock_guard lock(mutex_);
    retiring.swap(retiring_);
  }
  for (auto& f : retiring) f.wait();
}

void LanListener::open_locked() {
  auto open = std::make_unique<Open>();
  // The password check is slow on purpose: never on the connections' own thread.
  open->router.set_pre_routing([this](const Request& req, Answer& res) { return guard(req, res); }, Pace::MayBlock);
  open->router.set_error_handler([](const Request& req, Answer& res) {
    if (res.content().empty()) reply_error(res, res.status, "Not found: " + req.method + " " + req.path);
  });
  open->router.set_exception_handler([this](const Request& req, Answer& res, std::exception_ptr ep) {
    std::string what = "unknown failure";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    report_("Request " + req.method + " " + req.path + " failed: " + what);
    reply_error(res, 500, "The background service failed while answering: " + what);
  });
  routes_(open->router);
  open->listener = std::make_unique<HttpListener>(open->router, limits_);
  const int p = port();
  if (open->listener->bind(bind_address_, p)) {
    error_ = "Companion LAN access could not open port " + std::to_string(p) +
             ": it is in use or not allowed. Free the port and enable LAN access again.";
    report_(error_);
    return;
  }
  open->listener->start();
  open_ = std::move(open);
  error_.clear();
  report_("Companion LAN access is open on port " + std::to_string(p) + ".");
}

Checked LanListener::guard(const Request& req, Answer& res) {
  using companion::RateLimiter;
  const auto too_many = [&](long long wait) {
    res.set_header("Retry-After", std::to_string(wait));
    reply_error(res, 429, "Too many wrong passwords from this address. Try again in " + std::to_string(wait) + " seconds.");
    return Checked::Answered;
  };
  const auto needs_password = [&] {
    res.set_header("WWW-Authenticate", "Basic realm=\"Orvanta Companion\", charset=\"UTF-8\"");
    reply_error(res, 401, "Companion LAN access needs the LAN password.");
    return Checked::Answered;
  };
  const auto busy = [&](long long wait) {
    res.set_header("Retry-After", std::to_string(wait));
    reply_error(res, 429, "Too many password checks from the network. Try again in " + std::to_string(wait) + " seconds.");
    return Checked::Answered;
  };
  const auto now = RateLimiter::Clock::now();
  if (auto wait = limiter_.retry_after(req.remote_address, now)) return too_many(*wait);
  if (!req.has("Authorization")) return needs_password();
  auto attempt = limiter_.begin_attempt(req.remote_address, now);
  if (std::holds_alternative<RateLimiter::Held>(attempt)) return Checked::Later;
  if (const auto* wait = std::get_if<long long>(&attempt)) {
    if (limiter_.shared_retry_after(req.remote_address, now)) return busy(*wait);
    return too_many(*wait);
  }
  const auto offered = companion::offered_password(req.header("Authorization"));
  if (!offered || !companion::password_matches(settings_.get().lan.password_hash, *offered)) return needs_password();
  std::get<RateLimiter::Attempt>(attempt).succeeded();
  // A browser that once logged in here sends the cached password with any page's simple request;
  // a JSON content type cannot be sent cross-origin without a preflight, which this listener fails.
  if (req.method == "POST" && !is_json_content_type(req.header("Content-Type"))) {
    reply_error(res, 415, "Send the request body as JSON with the header content-type: application/json.");
    return Checked::Answered;
  }
  return Checked::Route;
}

}  // namespace orvanta::daemon::http
