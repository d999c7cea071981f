#pragma once
// Records keep their members in the order they were written or received, so the service hands back
// what the Editor sent in its own order.
#include <nlohmann/json.hpp>

namespace orvanta::daemon {
using Json = nlohmann::ordered_json;
}
