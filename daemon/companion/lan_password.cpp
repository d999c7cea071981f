#include "companion/lan_password.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace orvanta::daemon::companion {
namespace {

// Every LAN request is verified, so the cost is kept to what a busy control surface can afford
// (OWASP's minimum for Argon2id: 19 MiB, 2 passes); the rate limiter stops guessing.
constexpr unsigned long long kOpsLimit = 2;
constexpr std::size_t kMemLimit = 19u * 1024u * 1024u;

}  // namespace

Status check_password_form(std::string_view password) {
  const bool printable =
      std::all_of(password.begin(), password.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
  if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength || !printable) {
    return Error{"The LAN password must be 8 to 128 printable ASCII characters (letters, digits, spaces and symbols)."};
  }
  return {};
}

Result<std::string> hash_password(std::string_view password) {
  if (sodium_init() < 0) return Error{"The password library could not start."};
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), kOpsLimit, kMemLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return Error{"Not enough memory to protect the LAN password."};
  }
  return std::string(out.data());
}

bool password_matches(const std::string& stored_hash, std::string_view candidate) {
  if (stored_hash.empty() || candidate.size() > kMaxPasswordLength) return false;
  if (sodium_init() < 0) return false;
  return crypto_pwhash_str_verify(stored_hash.c_str(), candidate.data(), candidate.size()) == 0;
}

}  // namespace orvanta::daemon::companion
