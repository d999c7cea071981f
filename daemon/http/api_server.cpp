#include "http/api_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "http/json_reply.h"
#include "http/request_guard.h"

namespace orvanta::daemon::http {

void add_cors_headers(const httplib::Request& req, httplib::Response& res, const std::vector<std::string>& allowed) {
  if (!req.has_header("Origin")) return;
  const std::string origin = req.get_header_value("Origin");
  if (!origin_allowed(origin, allowed)) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Vary", "Origin");
}

ApiServer::ApiServer(ApiContext& ctx, std::vector<std::string> allowed_origins)
    : allowed_origins_(std::move(allowed_origins)) {
  server_.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  // Only SO_REUSEADDR: a second service must fail to bind, not share the port.
  server_.set_socket_options([this](socket_t sock) {
    listen_socket_ = sock;
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    // Answers go out as headers then body; without this, Nagle waits for the client's delayed ACK.
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  });
  server_.set_keep_alive_timeout(2);

  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    using HR = httplib::Server::HandlerResponse;
    RequestFacts facts;
    facts.method = req.method;
    facts.host = req.get_header_value("Host");
    if (req.has_header("Origin")) facts.origin = req.get_header_value("Origin");
    facts.content_type = req.get_header_value("Content-Type");
    facts.has_body = announces_body(req.get_header_value("Content-Length"), req.has_header("Transfer-Encoding"));
    if (req.method == "OPTIONS") {
      // A preflight is answered only for the Editor's origins; nothing here reaches a route.
      if (!is_loopback_host(facts.host) || !origin_allowed(facts.origin, allowed_origins_)) {
        reply_error(res, 403, "Cross-origin requests from this page are not allowed.");
        return HR::Handled;
      }
      add_cors_headers(req, res, allowed_origins_);
      res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "content-type");
      res.set_header("Access-Control-Max-Age", "600");
      if (req.get_header_value("Access-Control-Request-Private-Network") == "true") {
        res.set_header("Access-Control-Allow-Private-Network", "true");
      }
      res.status = 204;
      return HR::Handled;
    }
    if (auto refused = refuse_request(facts, allowed_origins_, /*check_host=*/true)) {
      add_cors_headers(req, res, allowed_origins_);
      reply_error(res, refused->status, refused->message);
      return HR::Handled;
    }
    add_cors_headers(req, res, allowed_origins_);
    return HR::Unhandled;
  });
  server_.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (res.body.empty() && res.status >= 400) {
      reply_error(res, res.status, res.status == 404 ? "Not found: " + req.method + " " + req.path
                                                     : "The request could not be served.");
    }
  });
  server_.set_exception_handler([&ctx](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown failure";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    ctx.report("Request " + req.method + " " + req.path + " failed: " + what);
    reply_error(res, 500, "The background service failed while answering: " + what);
  });

  install_switcher_routes(server_, ctx);
  install_preset_routes(server_, ctx);
  install_recall_routes(server_, ctx);
  install_companion_routes(server_, ctx);
  install_companion_lan_routes(server_, ctx);
}

ApiServer::~ApiServer() { stop(); }

Status ApiServer::bind(int port) {
  // httplib reports a failed bind without the reason; a probe on the same address gives it.
  if (server_.bind_to_port("127.0.0.1", port)) {
    // The library listens with a backlog of 5; the Editor opens a dozen connections at once, and a
    // dropped SYN costs the client a whole second.
    if (listen_socket_ >= 0) ::listen(listen_socket_, kListenBacklog);
    return {};
  }
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  int err = 0;
  if (probe >= 0) {
    int yes = 1;
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) err = errno;
    ::close(probe);
  }
  if (err == EADDRINUSE || err == 0) {
    return Error{"Port " + std::to_string(port) +
                 " on 127.0.0.1 is already in use. Stop the other program (or an old orvanta-daemon) and start again."};
  }
  return Error{"Could not listen on 127.0.0.1 port " + std::to_string(port) + ": " + std::strerror(err)};
}

void ApiServer::start() {
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server_.is_running() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ApiServer::stop() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace orvanta::daemon::http
