#pragma once
// The password a LAN request offers: HTTP Basic (any user name) or a Bearer token.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::daemon::companion {

std::optional<std::string> offered_password(std::string_view authorization_header);

}  // namespace orvanta::daemon::companion
