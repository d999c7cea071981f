#pragma once
// The update host setting and the only two addresses the Editor may reach through it. The page never
// names an address: the Shell builds both from the setting, so nothing the page sends can steer a
// request elsewhere.
#include <map>
#include <string>

#include "common/result.h"

namespace orvanta::update {

inline constexpr const char* kUpdateHostVariable = "ORVANTA_UPDATE_HOST";

// `compiled_in` is the text of the compiled-in setting file: its first line that is neither blank nor
// a "#" comment, without surrounding white space, is the host; none means no host. The environment's
// ORVANTA_UPDATE_HOST replaces it when set, even when empty, so a test can switch the check off.
std::string update_host_setting(const std::string& compiled_in, const std::map<std::string, std::string>& env);

struct UpdateAddresses {
  std::string feed;       // {scheme}://{host}/orvanta/latest.json
  std::string page;       // {scheme}://{host}/orvanta
  std::string protocols;  // what the request may speak: "https", or "http" for a loopback test server
};

// Fails when the host is empty, or is not a bare host name or address with an optional port (a path,
// user information, a scheme, spaces). Only a loopback host with a port is reached over plain HTTP.
Result<UpdateAddresses> update_addresses(const std::string& host);

}  // namespace orvanta::update
