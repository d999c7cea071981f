#include "http/api_server.h"

#include <cerrno>
#include <cstring>

#include "http/json_reply.h"
#include "http/macro_headers.h"
#include "http/request_guard.h"

namespace orvanta::daemon::http {

ListenerLimits loopback_limits() {
  ListenerLimits limits;
  // Blocking work is short (a file written, the switcher asked); recalls run on threads of their own.
  limits.workers = 4;
  // The listener takes the smaller of this and what the open-file limit leaves room for: a soft
  // limit of 1024 gives (1024 - 256) / 2 = 384 connections.
  limits.max_connections = 4096;
  return limits;
}

void add_cors_headers(const Request& req, Answer& res, const std::vector<std::string>& allowed) {
  if (!req.has("Origin")) return;
  const std::string origin = req.header("Origin");
  if (!origin_allowed(origin, allowed)) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  // The answer differs by origin, so a cache must not hand one origin's copy to another.
  res.set_header("Vary", "Origin");
  // A page sees only the safelisted headers of a cross-origin answer unless told otherwise.
  std::string exposed;
  for (const auto name : macro_header::kAll) exposed += (exposed.empty() ? "" : ", ") + std::string(name);
  res.set_header("Access-Control-Expose-Headers", exposed);
}

ApiServer::ApiServer(ApiContext& ctx, std::vector<std::string> allowed_origins, ListenerLimits limits)
    : allowed_origins_(std::move(allowed_origins)), listener_(router_, limits) {
  router_.set_pre_routing([this](const Request& req, Answer& res) {
    RequestFacts facts;
    facts.method = req.method;
    facts.host = req.header("Host");
    if (req.has("Origin")) facts.origin = req.header("Origin");
    facts.content_type = req.header("Content-Type");
    facts.has_body = announces_body(req.header("Content-Length"), req.has("Transfer-Encoding"));
    if (req.method == "OPTIONS") {
      // A preflight is answered only for the Editor's origins; nothing here reaches a route.
      if (!is_loopback_host(facts.host) || !origin_allowed(facts.origin, allowed_origins_)) {
        reply_error(res, 403, "Cross-origin requests from this page are not allowed.");
        return Checked::Answered;
      }
      add_cors_headers(req, res, allowed_origins_);
      res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "content-type");
      res.set_header("Access-Control-Max-Age", "600");
      if (req.header("Access-Control-Request-Private-Network") == "true") {
        res.set_header("Access-Control-Allow-Private-Network", "true");
      }
      res.status = 204;
      return Checked::Answered;
    }
    // Set before the guard runs, so that an allowed page can also read the message of a refusal.
    add_cors_headers(req, res, allowed_origins_);
    if (auto refused = refuse_request(facts, allowed_origins_, /*check_host=*/true)) {
      reply_error(res, refused->status, refused->message);
      return Checked::Answered;
    }
    return Checked::Route;
  });
  router_.set_error_handler([](const Request& req, Answer& res) {
    // An answer that already has a body keeps it, so a route's own error message is not
    // overwritten.
    if (res.content().empty()) {
      reply_error(res, res.status, res.status == 404 ? "Not found: " + req.method + " " + req.path : "The request could not be served.");
    }
  });
  // The handler keeps a reference to ctx, so ctx must outlive this server. Something thrown that
  // is not a std::exception is reported as "unknown failure".
  router_.set_exception_handler([this, &ctx](const Request& req, Answer& res, std::exception_ptr ep) {
    std::string what = "unknown failure";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    ctx.report("Request " + req.method + " " + req.path + " failed: " + what);
    add_cors_headers(req, res, allowed_origins_);
    reply_error(res, 500, "The background service failed while answering: " + what);
  });
  // Refusals made while reading (too large, unreadable) still reach the Editor's page.
  router_.set_refusal_headers([this](const Request& req, Answer& res) { add_cors_headers(req, res, allowed_origins_); });

  // listener_ already refers to router_, so the table has to be filled here, before start lets
  // requests in.
  install_switcher_routes(router_, ctx);
  install_preset_routes(router_, ctx);
  install_recall_routes(router_, ctx);
  install_macro_routes(router_, ctx);
  install_macro_pool_routes(router_, ctx);
  install_companion_routes(router_, ctx);
  install_companion_lan_routes(router_, ctx);
}

// The listener ignores a second stop, so an owner may call stop earlier and still destroy the
// server.
ApiServer::~ApiServer() { stop(); }

Status ApiServer::bind(int port) {
  const auto ec = listener_.bind("127.0.0.1", port);
  if (!ec) return {};
  if (ec.value() == EADDRINUSE) {
    return Error{"Port " + std::to_string(port) +
                 " on 127.0.0.1 is already in use. Stop the other program (or an old orvanta-daemon) and start again."};
  }
  return Error{"Could not listen on 127.0.0.1 port " + std::to_string(port) + ": " + ec.message()};
}

void ApiServer::start() { listener_.start(); }

// Returns only after running handlers have ended; they use router_ and ctx, which must stay alive
// until then.
void ApiServer::stop() { listener_.stop(); }

}  // namespace orvanta::daemon::http
