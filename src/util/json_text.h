#pragma once
// The Shell's JSON files are written with two-space indentation and no trailing line break.
#include <string>

#include <nlohmann/json.hpp>

namespace orvanta {

std::string json_text(const nlohmann::json& value);

}  // namespace orvanta
