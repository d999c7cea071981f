/*
 * Decodes percent-encoded text in one pass, never decoding its own output again, and splits a
 * query into a map. The split at & and = comes before decoding, so an encoded %26 or %3D stays
 * inside its name or value.
 */
#include "http/percent_decoding.h"

namespace orvanta::daemon::http {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string query_decoded(std::string_view text) {
  std::string spaced(text);
  // The plus signs must go first: after decoding, a %2B has become a real plus that has to stay.
  // "a%2Bb+c" gives "a+b c".
  for (char& c : spaced) {
    if (c == '+') c = ' ';
  }
  return percent_decoded(spaced);
}

}  // namespace

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::map<std::string, std::string> query_parameters(std::string_view query) {
  std::map<std::string, std::string> parameters;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    const std::string name = query_decoded(pair.substr(0, eq));
    // A pair without an equals sign, such as the first in "a&b=2", is a name with an empty value.
    const std::string value = eq == std::string_view::npos ? std::string() : query_decoded(pair.substr(eq + 1));
    parameters.emplace(name, value);
  }
  return parameters;
}

}  // namespace orvanta::daemon::http
