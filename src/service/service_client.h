#pragma once
// The Shell's HTTP client for its background service: blocking, never through a proxy, and every
// whole request limited to one time-out.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "common/result.h"

namespace orvanta::service {

struct HttpResponse {
  long status = 0;
  std::string body;
};

// What a request to a host other than our own service may do. The defaults are the library's own.
struct RequestRules {
  std::size_t max_body = 0;  // bytes; 0: no limit. A longer answer is a transport failure.
  std::string protocols;     // libcurl's protocol list, e.g. "https"; empty: any it supports
};

class ServiceClient {
 public:
  static Result<std::shared_ptr<ServiceClient>> create(std::chrono::milliseconds timeout);

  // A transport failure or time-out fails with the client library's text; any HTTP status is a response.
  Result<HttpResponse> get(const std::string& url, const RequestRules& rules = {}) const;
  Result<HttpResponse> post_json(const std::string& url, const std::string& body) const;

  std::chrono::milliseconds timeout() const { return timeout_; }

 private:
  explicit ServiceClient(std::chrono::milliseconds timeout) : timeout_(timeout) {}
  Result<HttpResponse> perform(const std::string& url, const std::string* post_body, const RequestRules& rules) const;

  std::chrono::milliseconds timeout_;
};

// The client's text for an answer outside 200..299, e.g.
// "HTTP status server error (503 Service Unavailable) for url (http://127.0.0.1:8090/api/v1/status)".
std::string http_status_error(long status, const std::string& url);

// "Service Unavailable" for 503; empty for a code without a standard phrase.
std::string http_reason_phrase(long status);

}  // namespace orvanta::service
