#pragma once
// The headers that tell what a macro holds, beside the file or the stored slot. The Editor's page
// reads them across origins, so they are named once for the routes and for CORS alike.
#include <array>
#include <string_view>

namespace orvanta::daemon::http::macro_header {

inline constexpr std::string_view kAnimationRate = "Orvanta-Macro-Animation-Rate";
inline constexpr std::string_view kSleepFrames = "Orvanta-Macro-Sleep-Frames";
inline constexpr std::string_view kFrames = "Orvanta-Macro-Frames";
inline constexpr std::string_view kOps = "Orvanta-Macro-Ops";
inline constexpr std::string_view kOpsWarning = "Orvanta-Macro-Ops-Warning";
inline constexpr std::string_view kOpsLimit = "Orvanta-Macro-Ops-Limit";

inline constexpr std::array<std::string_view, 6> kAll = {kAnimationRate, kSleepFrames, kFrames, kOps, kOpsWarning, kOpsLimit};

}  // namespace orvanta::daemon::http::macro_header
