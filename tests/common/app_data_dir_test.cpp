/*
 * Checks how the application's data folder is derived from environment variables without reading
 * the real environment. A map becomes a lookup function through lookup_in, and app_data_dir turns
 * that lookup into a folder or an error text. Naming the rule explicitly lets the macOS and XDG
 * cases run on either platform; the last test leaves it out to check the default chosen at build
 * time.
 */
#include "common/app_data_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace orvanta {
namespace {

using Env = std::map<std::string, std::string>;

// A variable that is set but empty must stay distinct from one that is unset, as with getenv:
// EMPTY gives a pointer to "", while XDG_DATA_HOME gives null.
TEST(LookupIn, AnswersTheMapsValuesAndNullForTheRest) {
  const Env env{{"HOME", "/home/ana"}, {"EMPTY", ""}};
  const auto lookup = lookup_in(env);
  ASSERT_NE(lookup("HOME"), nullptr);
  EXPECT_STREQ(lookup("HOME"), "/home/ana");
  ASSERT_NE(lookup("EMPTY"), nullptr);
  EXPECT_STREQ(lookup("EMPTY"), "");
  EXPECT_EQ(lookup("XDG_DATA_HOME"), nullptr);
}

// Shared by all the failing rows, including those where HOME is present but empty: an empty value
// counts as not set.
constexpr const char* kNoHome = "No home directory: HOME is not set";

TEST(AppDataDir, FollowsEachPlatformsRule) {
  struct Case {
    const char* what;
    DataDirRule rule;
    Env env;
    std::string expected;  // the folder, or the error's text
    bool ok;
  };
  // With HOME=/home/ana and XDG_DATA_HOME=relative/data, the relative value is dropped and the
  // folder falls back to /home/ana/.local/share. Without HOME the same drop leaves nothing to fall
  // back on and ends in the error, while an absolute /data needs no HOME at all.
  const Case cases[] = {
      {"mac: under Application Support", DataDirRule::MacOS, {{"HOME", "/Users/ana"}}, "/Users/ana/Library/Application Support/app.orvanta.Orvanta", true},
      {"mac: XDG_DATA_HOME is not a macOS setting", DataDirRule::MacOS, {{"HOME", "/Users/ana"}, {"XDG_DATA_HOME", "/data"}}, "/Users/ana/Library/Application Support/app.orvanta.Orvanta", true},
      {"mac: no HOME", DataDirRule::MacOS, {{"XDG_DATA_HOME", "/data"}}, kNoHome, false},
      {"mac: an empty HOME", DataDirRule::MacOS, {{"HOME", ""}}, kNoHome, false},
      {"xdg: ~/.local/share by default", DataDirRule::Xdg, {{"HOME", "/home/ana"}}, "/home/ana/.local/share/app.orvanta.Orvanta", true},
      {"xdg: XDG_DATA_HOME wins", DataDirRule::Xdg, {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/data"}}, "/data/app.orvanta.Orvanta", true},
      {"xdg: XDG_DATA_HOME alone needs no HOME", DataDirRule::Xdg, {{"XDG_DATA_HOME", "/data"}}, "/data/app.orvanta.Orvanta", true},
      {"xdg: a relative XDG_DATA_HOME is ignored", DataDirRule::Xdg, {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "relative/data"}}, "/home/ana/.local/share/app.orvanta.Orvanta", true},
      {"xdg: an empty XDG_DATA_HOME is ignored", DataDirRule::Xdg, {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", ""}}, "/home/ana/.local/share/app.orvanta.Orvanta", true},
      {"xdg: a relative XDG_DATA_HOME and no HOME", DataDirRule::Xdg, {{"XDG_DATA_HOME", "data"}}, kNoHome, false},
      {"xdg: nothing set", DataDirRule::Xdg, {}, kNoHome, false},
      {"xdg: an empty HOME", DataDirRule::Xdg, {{"HOME", ""}}, kNoHome, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dir = app_data_dir(lookup_in(c.env), c.rule);
    // expected holds a folder or an error text depending on ok, so the outcome has to match before
    // the texts are compared.
    ASSERT_EQ(dir.ok(), c.ok);
    EXPECT_EQ(dir.ok() ? dir->string() : dir.error(), c.expected);
  }
}

TEST(AppDataDir, UsesTheRuleOfThePlatformItWasBuiltFor) {
  // Both variables are set so that a build using the wrong rule is caught: on macOS /data must be
  // ignored, elsewhere it must win over HOME.
  const Env env{{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/data"}};
#ifdef __APPLE__
  const std::string expected = "/home/ana/Library/Application Support/app.orvanta.Orvanta";
#else
  const std::string expected = "/data/app.orvanta.Orvanta";
#endif
  auto dir = app_data_dir(lookup_in(env));
  ASSERT_TRUE(dir.ok()) << dir.error();
  EXPECT_EQ(dir->string(), expected);
}

}  // namespace
}  // namespace orvanta
