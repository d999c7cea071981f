#pragma once
// %XX sequences in a request target, for its path and its query.
#include <map>
#include <string>
#include <string_view>

namespace orvanta::daemon::http {

// %XX sequences become their byte; '+' stays (it means a space only in a query); a '%' that starts
// no sequence stays as it is.
std::string percent_decoded(std::string_view text);

// name=value pairs of a query, decoded ('+' is a space); a name given twice keeps its first value.
std::map<std::string, std::string> query_parameters(std::string_view query);

}  // namespace orvanta::daemon::http
