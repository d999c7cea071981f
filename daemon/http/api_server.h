#pragma once
// The loopback listener: every route, behind the request guard, with CORS for the Editor's origins.
#include <httplib.h>

#include <string>
#include <thread>
#include <vector>

#include "http/api_context.h"
#include "model/result.h"

namespace orvanta::daemon::http {

// Long-held recall requests each occupy a worker for the length of their move, so the pool leaves
// plenty beside them for the Editor's parallel reads and the status polls.
inline constexpr std::size_t kWorkerThreads = 64;
inline constexpr int kListenBacklog = 256;

class ApiServer {
 public:
  ApiServer(ApiContext& ctx, std::vector<std::string> allowed_origins);
  ~ApiServer();
  ApiServer(const ApiServer&) = delete;
  ApiServer& operator=(const ApiServer&) = delete;

  // Binds 127.0.0.1:port; a port in use gives a sentence that says so.
  Status bind(int port);
  // Serves on its own thread; returns once the listener accepts connections.
  void start();
  void stop();

 private:
  httplib::Server server_;
  std::vector<std::string> allowed_origins_;
  std::thread thread_;
  int listen_socket_ = -1;
};

// Headers that let an allowed origin read the answer; nothing for any other.
void add_cors_headers(const httplib::Request& req, httplib::Response& res, const std::vector<std::string>& allowed);

}  // namespace orvanta::daemon::http
