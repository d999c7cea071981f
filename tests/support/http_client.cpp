/*
 * Every verb ends in send, which builds a new httplib client for that call, so calls share only
 * the port, host and time-out held by HttpClient. The result is copied into an HttpAnswer, whose
 * json, header and error helpers then read that copy.
 */
#include "http_client.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace orvanta::testing {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

nlohmann::ordered_json HttpAnswer::json() const {
  // The last argument turns off the parser's exceptions. An empty or cut-off body gives a
  // discarded value, for which is_object() in error() is false.
  return nlohmann::ordered_json::parse(body, nullptr, false);
}

std::string HttpAnswer::header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    // When a name occurs several times, the first in the multimap's order wins.
    if (lower(k) == lower(name)) return v;
  }
  return "";
}

std::string HttpAnswer::error() const {
  const auto j = json();
  if (j.is_object() && j.contains("error") && j["error"].is_string()) return j["error"].get<std::string>();
  return "";
}

HttpClient::HttpClient(int port, std::string host) : port_(port), host_(std::move(host)) {}

HttpAnswer HttpClient::send(const std::string& method, const std::string& path, const std::string& body,
                            const std::map<std::string, std::string>& headers) const {
  httplib::Client client(host_, port_);
  client.set_keep_alive(false);
  // These limits apply to single waits for connecting, reading and writing, not to the whole
  // exchange.
  client.set_connection_timeout(5);
  client.set_read_timeout(timeout_seconds_);
  client.set_write_timeout(timeout_seconds_);
  httplib::Request req;
  req.method = method;
  req.path = path;
  req.body = body;
  for (const auto& [k, v] : headers) req.set_header(k, v);
  auto result = client.send(req);
  HttpAnswer answer;
  // A transport failure returns the answer as built, with status 0 and no headers.
  if (!result) return answer;
  answer.status = result->status;
  answer.body = result->body;
  for (const auto& [k, v] : result->headers) answer.headers.emplace(k, v);
  return answer;
}

HttpAnswer HttpClient::get(const std::string& path, const std::map<std::string, std::string>& headers) const {
  return send("GET", path, "", headers);
}

HttpAnswer HttpClient::del(const std::string& path, const std::map<std::string, std::string>& headers) const {
  return send("DELETE", path, "", headers);
}

HttpAnswer HttpClient::post(const std::string& path, const nlohmann::ordered_json& body,
                            const std::map<std::string, std::string>& headers) const {
  auto h = headers;
  // The map's keys are case-sensitive, hence the two lookups; a type given by the caller stays.
  if (!h.count("Content-Type") && !h.count("content-type")) h["Content-Type"] = "application/json";
  return send("POST", path, body.dump(), h);
}

HttpAnswer HttpClient::put(const std::string& path, const nlohmann::ordered_json& body,
                           const std::map<std::string, std::string>& headers) const {
  auto h = headers;
  if (!h.count("Content-Type") && !h.count("content-type")) h["Content-Type"] = "application/json";
  return send("PUT", path, body.dump(), h);
}

}  // namespace orvanta::testing
