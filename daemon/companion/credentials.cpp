/*
 * Takes the password out of an authorization header without judging whether it is right. The
 * scheme word decides the path: a Bearer token is used as it stands, Basic credentials are
 * Base64-decoded and cut at the colon. Malformed input gives nothing.
 */
#include "companion/credentials.h"

#include <sodium.h>

#include <cctype>
#include <vector>

namespace orvanta::daemon::companion {
namespace {

// Letter case is ignored, but a space must follow the word: "bearer abc" matches, "Bearerabc" does
// not. The size test also keeps the index in range.
bool starts_with_word(std::string_view header, std::string_view word) {
  if (header.size() <= word.size() || header[word.size()] != ' ') return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(header[i])) != std::tolower(static_cast<unsigned char>(word[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> offered_password(std::string_view header) {
  header = trim(header);
  if (starts_with_word(header, "Bearer")) {
    const auto token = trim(header.substr(7));
    if (token.empty()) return std::nullopt;
    return std::string(token);
  }
  if (!starts_with_word(header, "Basic")) return std::nullopt;
  const auto encoded = trim(header.substr(6));
  if (encoded.empty() || encoded.size() > 1024) return std::nullopt;
  if (sodium_init() < 0) return std::nullopt;
  // Decoded bytes never outnumber their Base64 characters, so this size is enough.
  std::vector<unsigned char> decoded(encoded.size());
  size_t length = 0;
  if (sodium_base642bin(decoded.data(), decoded.size(), encoded.data(), encoded.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  const std::string pair(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(length));
  // The first colon ends the user name: "admin:a:b" gives "a:b", and "admin:" gives an empty
  // password, not nothing.
  const auto colon = pair.find(':');
  if (colon == std::string::npos) return std::nullopt;
  return pair.substr(colon + 1);
}

}  // namespace orvanta::daemon::companion
