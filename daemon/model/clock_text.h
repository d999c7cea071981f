#pragma once
// Times and ids written into records: ISO 8601 UTC with milliseconds, random UUID version 4.
#include <chrono>
#include <string>

namespace orvanta::daemon {

std::string iso_utc(std::chrono::system_clock::time_point when);
inline std::string iso_utc_now() { return iso_utc(std::chrono::system_clock::now()); }
std::string uuid_v4();

}  // namespace orvanta::daemon
