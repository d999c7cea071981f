#pragma once
// A request and its answer as the routes see them: plain values, so no route depends on the HTTP
// library that reads them off the wire.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta::daemon::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The value of the first header named `name` (any letter case); "" when absent.
std::string header_value(const HeaderList& headers, std::string_view name);
bool has_header(const HeaderList& headers, std::string_view name);

struct Request {
  std::string method;  // as sent, e.g. "GET"
  std::string path;    // the target without its query, percent-decoded
  std::string query;   // the target after its '?', as sent (not decoded)
  HeaderList headers;
  std::string body;
  std::string remote_address;  // the peer's IP address as text
  // The route pattern's captures, whole path first.
  std::vector<std::string> matches;

  std::string header(std::string_view name) const { return header_value(headers, name); }
  bool has(std::string_view name) const { return has_header(headers, name); }
};

struct Answer {
  int status = 200;
  HeaderList headers;  // in the order they are written
  std::string body;
  // Bytes made once and sent to many (an answer kept until the library changes): sent from where
  // they are, never copied into the answer. When set, it is the body and `body` stays empty.
  std::shared_ptr<const std::string> shared_body;

  // Replaces a header of the same name.
  void set_header(std::string name, std::string value);
  std::string header(std::string_view name) const { return header_value(headers, name); }
  void set_content(std::string content, std::string content_type);
  void set_shared_content(std::shared_ptr<const std::string> content, std::string content_type);
  // The body, whichever way it is held.
  std::string_view content() const { return shared_body ? std::string_view(*shared_body) : std::string_view(body); }
};

}  // namespace orvanta::daemon::http
