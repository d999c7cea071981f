#include "http/http_types.h"

#include <algorithm>
#include <cctype>

namespace orvanta::daemon::http {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string header_value(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return {};
}

bool has_header(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return same_name(h.first, name); });
}

void Answer::set_header(std::string name, std::string value) {
  for (auto& [key, existing] : headers) {
    if (same_name(key, name)) {
      existing = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

void Answer::set_content(std::string content, std::string content_type) {
  body = std::move(content);
  shared_body.reset();
  set_header("Content-Type", std::move(content_type));
}

void Answer::set_shared_content(std::shared_ptr<const std::string> content, std::string content_type) {
  body.clear();
  shared_body = std::move(content);
  set_header("Content-Type", std::move(content_type));
}

}  // namespace orvanta::daemon::http
