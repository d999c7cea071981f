#pragma once
// The per-user folder that holds the application's data. One rule for both programs: the Shell keeps
// its own files there and hands the service its folders inside it; the service, started on its own
// without them, finds the same ones.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/result.h"

namespace orvanta {

inline constexpr const char* kBundleId = "app.orvanta.Orvanta";

// One environment variable's value, or null when it is not set. Passed in, so that tests can vary it.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// Looks names up in `env`, which must outlive the answer.
EnvironmentLookup lookup_in(const std::map<std::string, std::string>& env);

// macOS gives every application a folder of its own under Application Support; elsewhere the XDG
// base directory rules decide.
enum class DataDirRule { MacOS,
                         Xdg };

#ifdef __APPLE__
inline constexpr DataDirRule kPlatformDataDirRule = DataDirRule::MacOS;
#else
inline constexpr DataDirRule kPlatformDataDirRule = DataDirRule::Xdg;
#endif

// MacOS: ~/Library/Application Support/<bundle id>. Xdg: $XDG_DATA_HOME/<bundle id>, or
// ~/.local/share/<bundle id> when XDG_DATA_HOME is unset, empty or relative (the XDG rules ignore a
// relative value). Fails with the user's message when the answer needs HOME and it is unset or empty.
Result<std::filesystem::path> app_data_dir(const EnvironmentLookup& env, DataDirRule rule = kPlatformDataDirRule);

}  // namespace orvanta
