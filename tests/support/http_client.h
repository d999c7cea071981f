#pragma once
// Test support: a small blocking HTTP client for the service's JSON API, on one fresh connection
// per request so that tests see exactly what each request gets.
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orvanta::testing {

struct HttpAnswer {
  int status = 0;  // 0: no answer at all (connection refused, time-out)
  std::string body;
  std::multimap<std::string, std::string> headers;

  // The body as JSON; a discarded value when it is not JSON.
  nlohmann::ordered_json json() const;
  std::string header(const std::string& name) const;  // "" when absent (case-insensitive name)
  // The `error` member of a JSON body, or "".
  std::string error() const;
};

class HttpClient {
 public:
  explicit HttpClient(int port, std::string host = "127.0.0.1");

  HttpAnswer get(const std::string& path, const std::map<std::string, std::string>& headers = {}) const;
  HttpAnswer del(const std::string& path, const std::map<std::string, std::string>& headers = {}) const;
  // Sends `body` with content-type application/json unless `headers` names another.
  HttpAnswer post(const std::string& path, const nlohmann::ordered_json& body,
                  const std::map<std::string, std::string>& headers = {}) const;
  HttpAnswer put(const std::string& path, const nlohmann::ordered_json& body,
                 const std::map<std::string, std::string>& headers = {}) const;
  // Any method with a raw body and exactly the headers given.
  HttpAnswer send(const std::string& method, const std::string& path, const std::string& body,
                  const std::map<std::string, std::string>& headers) const;

  void set_timeout_seconds(int seconds) { timeout_seconds_ = seconds; }

 private:
  int port_;
  std::string host_;
  int timeout_seconds_ = 30;
};

}  // namespace orvanta::testing
