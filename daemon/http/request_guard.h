#pragma once
// Who may talk to the service. A web page from anywhere can aim requests at 127.0.0.1, so:
// - only the Editor's origins get CORS answers (others get no CORS headers and are refused when
//   they name themselves);
// - a Host that is not a loopback name is refused, so a rebound DNS name cannot reach us;
// - a body-carrying request must say application/json, which a foreign page cannot send without a
//   preflight that CORS refuses.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::daemon::http {

inline constexpr const char* kAllowedOriginsVariable = "ORVANTA_ALLOWED_ORIGINS";

// The Editor inside the Shell, and the development and preview servers of the Editor.
std::vector<std::string> default_allowed_origins();

// A comma-separated list (blanks trimmed); unset or empty gives the defaults.
std::vector<std::string> allowed_origins_from(const char* variable_value);

// "localhost", "127.x.x.x" or "[::1]", each with or without a port.
bool is_loopback_host(std::string_view host_header);

bool is_json_content_type(std::string_view content_type);

// A request turned away before any route sees it, with the HTTP status it is answered with.
struct RequestRefusal {
  int status = 403;
  std::string message;
};

struct RequestFacts {
  std::string method;
  std::string host;                   // the Host header, empty when missing
  std::optional<std::string> origin;  // the Origin header, when sent
  std::string content_type;
  // From the headers: the guard runs before the body is read, so the body itself is not known yet.
  bool has_body = false;
};

// Whether a request announces a body (a non-zero Content-Length, or any Transfer-Encoding).
bool announces_body(std::string_view content_length, bool has_transfer_encoding);

// What the loopback listener refuses before routing; none means the request may go on.
std::optional<RequestRefusal> refuse_request(const RequestFacts& facts, const std::vector<std::string>& allowed_origins,
                                             bool check_host);

bool origin_allowed(const std::optional<std::string>& origin, const std::vector<std::string>& allowed_origins);

}  // namespace orvanta::daemon::http
