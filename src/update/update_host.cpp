/*
 * Picks the update host from the environment or the compiled-in text, and turns it into the feed
 * and page addresses. update_addresses lets split_host check the whole text first and only then
 * pastes it between scheme and path, so the checks below decide what can end up in an address. The
 * text is never normalised: brackets, letter case and port stay as written.
 */
#include "update/update_host.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

namespace orvanta::update {

namespace {

std::string trimmed(const std::string& text) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  auto first = std::find_if_not(text.begin(), text.end(), space);
  // base() points one past the last character that is not white space. In a blank text first is
  // the end and last the beginning, so the comparison below yields an empty string instead of a
  // reversed range.
  auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
  return first < last ? std::string(first, last) : std::string();
}

// The length limits here and in is_host_name are those of DNS. The lambda takes unsigned char
// because isalnum is undefined for negative values.
bool is_label(const std::string& label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  return std::all_of(label.begin(), label.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 || c == '-'; });
}

// A DNS name or a dotted IPv4 address: dot-separated labels of letters, digits and hyphens.
bool is_host_name(const std::string& name) {
  if (name.empty() || name.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = name.find('.', start);
    // Empty labels fail here, so "a..b", ".a" and a trailing dot as in "a." are all refused.
    if (!is_label(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start))) return false;
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

bool is_port(const std::string& port) {
  // The cap of five digits comes before std::stoi so that the value, at most 99999, always fits an
  // int.
  if (port.empty() || port.size() > 5) return false;
  if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return false;
  const int value = std::stoi(port);
  return value >= 1 && value <= 65535;
}

struct HostParts {
  std::string name;  // as written, brackets included for IPv6
  std::optional<std::string> port;
};

// Splits "[::1]:8080" into the name "[::1]" and the port "8080"; no value means the text is
// malformed. IPv6 needs its brackets: a bare "::1" is cut at its first colon, which leaves an
// empty name that is_host_name refuses.
std::optional<HostParts> split_host(const std::string& host) {
  HostParts parts;
  std::string rest;
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string::npos) return std::nullopt;
    const std::string inside = host.substr(1, close - 1);
    in6_addr address{};
    if (::inet_pton(AF_INET6, inside.c_str(), &address) != 1) return std::nullopt;
    parts.name = host.substr(0, close + 1);
    rest = host.substr(close + 1);
  } else {
    const std::size_t colon = host.find(':');
    parts.name = host.substr(0, colon);
    if (!is_host_name(parts.name)) return std::nullopt;
    if (colon != std::string::npos) rest = host.substr(colon);
  }
  if (!rest.empty()) {
    // Whatever follows the name must be a colon and a valid port, so "example.com:" and "[::1]x"
    // both fail.
    if (rest.front() != ':' || !is_port(rest.substr(1))) return std::nullopt;
    parts.port = rest.substr(1);
  }
  return parts;
}

bool is_loopback_name(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

}  // namespace

std::string update_host_setting(const std::string& compiled_in, const std::map<std::string, std::string>& env) {
  if (auto it = env.find(kUpdateHostVariable); it != env.end()) return it->second;
  std::istringstream lines(compiled_in);
  for (std::string line; std::getline(lines, line);) {
    line = trimmed(line);
    if (!line.empty() && line.front() != '#') return line;
  }
  return "";
}

Result<UpdateAddresses> update_addresses(const std::string& host) {
  if (host.empty()) return fail("No update host is set");
  const auto parts = split_host(host);
  if (!parts) return fail("The update host \"" + host + "\" is not a host name or address with an optional port");
  // The one plain-HTTP case is a test server on this machine; a real feed is always HTTPS.
  const bool plain = parts->port && is_loopback_name(parts->name);
  // "localhost:8080" gives http, while "localhost" without a port and "example.com:8080" both give
  // https.
  const std::string scheme = plain ? "http" : "https";
  const std::string origin = scheme + "://" + host;
  return UpdateAddresses{origin + "/orvanta/latest.json", origin + "/orvanta", scheme};
}

}  // namespace orvanta::update
