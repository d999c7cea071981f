#pragma once
// Drives the Shell's page from a process test through the web engine's DevTools protocol: find the
// page target over HTTP, then Runtime.evaluate over a WebSocket.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvanta::smoke {

using nlohmann::json;

// Plain HTTP GET on 127.0.0.1; empty when nothing answers.
std::optional<std::string> http_get(int port, const std::string& path);

struct Evaluation {
  bool ok;     // false: the expression threw or its promise rejected
  json value;  // the result (by value), or the thrown value / rejection reason
};

class DevToolsClient {
 public:
  ~DevToolsClient();
  // Waits until a page whose URL starts with `url_prefix` is listed, asking every `poll`, then connects
  // to it.
  bool connect(int port, const std::string& url_prefix, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll = std::chrono::milliseconds(100));
  // Sends one protocol command and answers its whole reply ("result" or "error"); empty when the
  // connection was lost or no reply came in time.
  std::optional<json> call(const std::string& method, const json& params = json::object(),
                           std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Evaluates `expression` in the page, awaiting a promise result.
  Evaluation evaluate(const std::string& expression, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Polls `expression` until it evaluates to true.
  bool wait_for(const std::string& expression, std::chrono::milliseconds timeout);
  // The events named `method` that arrived while waiting for answers (a domain sends them once it is
  // enabled with `call`), oldest first; they are handed out once.
  std::vector<json> take_events(const std::string& method);

 private:
  bool send_text(const std::string& text);
  std::optional<std::string> read_message(std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  int next_id_ = 1;
  std::string buffer_;
  std::vector<json> events_;
};

}  // namespace orvanta::smoke
