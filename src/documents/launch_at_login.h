#pragma once
// Launch at login: refuses what would register something other than an installed application, asks
// the login-item facility, and reads it back to be sure the system applied the change.
#include <filesystem>
#include <functional>
#include <string>

#include "host/facilities.h"
#include "common/result.h"

namespace orvanta::documents {

inline constexpr const char* kNoAppBundle =
    "Launch at login requires an app bundle; it is unavailable in the development server.";
inline constexpr const char* kNotUtf8Path = "Launch at login requires a valid UTF-8 application path.";
inline constexpr const char* kUnsafePath =
    "Launch at login cannot use an application path containing &, < or >. Move the app to a different location.";
inline constexpr const char* kNotApplied = "The system did not apply the launch at login setting.";

// What counts as an installed application. macOS: an ancestor whose extension is exactly "app" (the
// path itself first). Linux has no bundles: an ".app" ancestor still counts, and so does an
// executable under /usr, /opt or ~/.local, where packages and user installs put programs; anything
// else, a build tree above all, is a development run.
enum class InstallRule { AppBundle,
                         InstalledLocation };

#ifdef __APPLE__
inline constexpr InstallRule kPlatformInstallRule = InstallRule::AppBundle;
#else
inline constexpr InstallRule kPlatformInstallRule = InstallRule::InstalledLocation;
#endif

bool has_app_bundle_ancestor(const std::filesystem::path& canonical);
bool is_installed_location(const std::filesystem::path& canonical, const std::filesystem::path& home);

// The refusals made before anything is registered, in their order; `canonical` has links resolved.
Status check_launch_path(const std::filesystem::path& canonical, InstallRule rule, const std::filesystem::path& home);

struct LaunchContext {
  host::LoginItems& login_items;
  std::function<Result<std::filesystem::path>()> executable;  // the running program
  InstallRule rule = kPlatformInstallRule;
  std::filesystem::path home;  // for the ~/.local rule
};

Status set_launch_at_login(const LaunchContext& context, bool enabled);

}  // namespace orvanta::documents
