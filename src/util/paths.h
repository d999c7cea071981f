#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "common/result.h"

namespace orvanta {

// Creates `dir` and its missing parents; fails with the operating system's message.
Status ensure_directory(const std::filesystem::path& dir);

std::map<std::string, std::string> current_environment();

}  // namespace orvanta
