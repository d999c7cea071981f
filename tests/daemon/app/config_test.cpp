/*
 * Checks which presets folder and settings file config_from_environment chooses for a given set of
 * environment variables. Each table row holds its variables in a map, handed over through
 * lookup_in, and expects either two paths or one exact error text. The two paths are settled
 * separately, so a row may name one and leave the other to its default.
 */
#include "app/config.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace orvanta::daemon {
namespace {

using Env = std::map<std::string, std::string>;

// Where the defaults land on this platform, for HOME=/home/ana and, where it counts, XDG_DATA_HOME=/xdg.
#ifdef __APPLE__
constexpr const char* kAppDir = "/home/ana/Library/Application Support/app.orvanta.Orvanta";
// On this platform XDG_DATA_HOME must change nothing, so both constants are the same and the table
// needs no branches.
constexpr const char* kAppDirWithXdg = kAppDir;
#else
constexpr const char* kAppDir = "/home/ana/.local/share/app.orvanta.Orvanta";
// Here XDG_DATA_HOME takes the place of HOME's .local/share.
constexpr const char* kAppDirWithXdg = "/xdg/app.orvanta.Orvanta";
#endif

TEST(ServiceConfig, FoldersComeFromTheEnvironmentOrTheApplicationDataFolder) {
  const std::string app = kAppDir;
  const std::string app_xdg = kAppDirWithXdg;
  struct Case {
    const char* what;
    Env env;
    std::string data_dir, settings_path;  // both empty: the error below
    std::string error;
  };
  // HOME is needed only when at least one path has to be found: with both named its absence is no
  // error, with one named it is. Relative paths given by name come back unchanged, as "rel/d"
  // does.
  const Case cases[] = {
      {"both named, no HOME needed", {{"ORVANTA_DATA_DIR", "/d"}, {"ORVANTA_SETTINGS_PATH", "/s.json"}}, "/d", "/s.json", ""},
      {"both named win over the data folder",
       {{"HOME", "/home/ana"}, {"ORVANTA_DATA_DIR", "rel/d"}, {"ORVANTA_SETTINGS_PATH", "s.json"}},
       "rel/d",
       "s.json",
       ""},
      {"neither named", {{"HOME", "/home/ana"}}, app + "/presets", app + "/settings.json", ""},
      {"neither named, XDG_DATA_HOME set", {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/xdg"}}, app_xdg + "/presets", app_xdg + "/settings.json", ""},
      {"a relative XDG_DATA_HOME is ignored", {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "xdg"}}, app + "/presets", app + "/settings.json", ""},
      {"empty values count as unset", {{"HOME", "/home/ana"}, {"ORVANTA_DATA_DIR", ""}, {"ORVANTA_SETTINGS_PATH", ""}}, app + "/presets", app + "/settings.json", ""},
      {"only the presets folder named", {{"HOME", "/home/ana"}, {"ORVANTA_DATA_DIR", "/d"}}, "/d", app + "/settings.json", ""},
      {"only the settings named", {{"HOME", "/home/ana"}, {"ORVANTA_SETTINGS_PATH", "/s.json"}}, app + "/presets", "/s.json", ""},
      {"no HOME and a folder to find", {{"ORVANTA_DATA_DIR", "/d"}}, "", "", "No home directory: HOME is not set"},
      {"nothing at all", {}, "", "", "No home directory: HOME is not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto config = config_from_environment(lookup_in(c.env));
    // An error row stops here, since a failed result has no paths to compare.
    if (!c.error.empty()) {
      ASSERT_FALSE(config.ok());
      EXPECT_EQ(config.error(), c.error);
      continue;
    }
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config->data_dir.string(), c.data_dir);
    EXPECT_EQ(config->settings_path.string(), c.settings_path);
  }
}

}  // namespace
}  // namespace orvanta::daemon
