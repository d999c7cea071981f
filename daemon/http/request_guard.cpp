/*
 * Decides from the method and headers alone whether a request may go on to routing. refuse_request
 * tries host, origin and content type in that order, and the first check that fails gives the
 * status and message. The helpers keep no state between calls; the list of origins is handed in by
 * the caller.
 */
#include "http/request_guard.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>

namespace orvanta::daemon::http {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // Taking each character as unsigned matters: tolower is undefined for a negative char, which a
  // header byte above 127 can be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool is_port(std::string_view s) {
  return !s.empty() && s.size() <= 5 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::vector<std::string> default_allowed_origins() {
  return {"orvanta://app", "http://127.0.0.1:5173", "http://localhost:5173", "http://127.0.0.1:4173",
          "http://localhost:4173"};
}

std::vector<std::string> allowed_origins_from(const char* variable_value) {
  if (variable_value == nullptr) return default_allowed_origins();
  std::vector<std::string> out;
  std::string_view rest(variable_value);
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const auto item = trim(rest.substr(0, comma));
    // Blank items are dropped, so "a, ,b" gives two origins, and " , " gives none and ends in the
    // defaults, like a null pointer.
    if (!item.empty()) out.emplace_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out.empty() ? default_allowed_origins() : out;
}

bool is_loopback_host(std::string_view host_header) {
  std::string host = lower(trim(host_header));
  if (host.empty()) return false;
  if (host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string::npos) return false;
    // Only a port may follow the bracket: "[::1]:80" passes, "[::1]x" does not.
    const std::string rest = host.substr(close + 1);
    if (!rest.empty() && !(rest.front() == ':' && is_port(std::string_view(rest).substr(1)))) return false;
    return host.substr(1, close - 1) == "::1";
  }
  const auto colon = host.find(':');
  if (colon != std::string::npos) {
    if (!is_port(std::string_view(host).substr(colon + 1))) return false;
    host.resize(colon);
  }
  if (host == "localhost") return true;
  in_addr addr{};
  if (inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
  return (ntohl(addr.s_addr) >> 24) == 127;
}

bool is_json_content_type(std::string_view content_type) {
  const auto semicolon = content_type.find(';');
  return lower(trim(content_type.substr(0, semicolon))) == "application/json";
}

bool announces_body(std::string_view content_length, bool has_transfer_encoding) {
  if (has_transfer_encoding) return true;
  const auto length = trim(content_length);
  // Any character other than 0 counts, so "12" and even unreadable text announce a body, while "",
  // "0" and "000" do not.
  return std::any_of(length.begin(), length.end(), [](char c) { return c != '0'; });
}

bool origin_allowed(const std::optional<std::string>& origin, const std::vector<std::string>& allowed_origins) {
  // The whole string must match, so scheme, port and letter case all count.
  return origin && std::find(allowed_origins.begin(), allowed_origins.end(), *origin) != allowed_origins.end();
}

std::optional<RequestRefusal> refuse_request(const RequestFacts& facts, const std::vector<std::string>& allowed_origins,
                                             bool check_host) {
  if (check_host && !is_loopback_host(facts.host)) {
    return RequestRefusal{403, "This service only answers requests addressed to 127.0.0.1 or localhost."};
  }
  // A request without an Origin header passes; only one that names an unlisted origin is refused.
  if (facts.origin && !origin_allowed(facts.origin, allowed_origins)) {
    return RequestRefusal{403, "Requests from the web page at " + *facts.origin + " are not allowed."};
  }
  const bool writes = facts.method == "POST" || facts.method == "PUT" || facts.method == "PATCH";
  if (writes && !is_json_content_type(facts.content_type)) {
    // A POST must say JSON even without a body, while PUT and PATCH must only when a body is
    // announced.
    if (facts.method == "POST" || facts.has_body) {
      return RequestRefusal{415, "Send the request body as JSON with the header content-type: application/json."};
    }
  }
  return std::nullopt;
}

}  // namespace orvanta::daemon::http
