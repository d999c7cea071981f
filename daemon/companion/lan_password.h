#pragma once
// The Companion LAN password: checked for its form, kept only as an Argon2id hash, compared through
// libsodium's verifier (constant time).
#include <string>
#include <string_view>

#include "common/result.h"

namespace orvanta::daemon::companion {

inline constexpr std::size_t kMinPasswordLength = 8;
inline constexpr std::size_t kMaxPasswordLength = 128;

// 8 to 128 printable ASCII characters (space to tilde).
Status check_password_form(std::string_view password);

Result<std::string> hash_password(std::string_view password);
bool password_matches(const std::string& stored_hash, std::string_view candidate);

}  // namespace orvanta::daemon::companion
