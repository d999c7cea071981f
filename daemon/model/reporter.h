#pragma once
// Where the service's parts send a sentence for the log: main.cpp writes each one as a prefixed,
// whole line on standard error; tests collect them.
#include <functional>
#include <string>

namespace orvanta::daemon {

using Reporter = std::function<void(const std::string&)>;

}  // namespace orvanta::daemon
