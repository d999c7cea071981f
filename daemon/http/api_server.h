#pragma once
// The loopback listener: every route, behind the request guard, with CORS for the Editor's origins.
#include <string>
#include <vector>

#include "common/result.h"
#include "http/api_context.h"
#include "http/http_listener.h"
#include "http/router.h"

namespace orvanta::daemon::http {

// What the loopback listener allows. Every client here is the same address (the Shell, the Editor,
// Companion on this machine), so there is no cap per peer: it would lock out the Shell and the Editor.
ListenerLimits loopback_limits();

class ApiServer {
 public:
  ApiServer(ApiContext& ctx, std::vector<std::string> allowed_origins, ListenerLimits limits = loopback_limits());
  ~ApiServer();
  ApiServer(const ApiServer&) = delete;
  ApiServer& operator=(const ApiServer&) = delete;

  // Binds 127.0.0.1:port; a port in use gives a sentence that says so.
  Status bind(int port);
  // Serves on its own thread from now on.
  void start();
  void stop();

  // The route table with the guard, for feeding requests without a socket (the fuzz target).
  const Router& router() const { return router_; }

 private:
  std::vector<std::string> allowed_origins_;
  Router router_;
  HttpListener listener_;
};

// Headers that let an allowed origin read the answer; nothing for any other.
void add_cors_headers(const Request& req, Answer& res, const std::vector<std::string>& allowed);

}  // namespace orvanta::daemon::http
