// The real login-item backends, writing under a HOME that points at a temporary folder.
#include "host/login_items.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "common/own_executable.h"
#include "file_text.h"
#include "temp_dir.h"
#include "util/paths.h"
#include "util/utf8.h"

namespace orvanta::host {
namespace {

namespace fs = std::filesystem;
using orvanta::testing::slurp;
using orvanta::testing::TempDir;

class LoginItemsTest : public ::testing::Test {
 protected:
  // The platform backend is made without an environment argument, so HOME has to change in the
  // process itself. XDG_CONFIG_HOME is cleared because it would take precedence and lead the Linux
  // entry out of the temporary folder.
  void SetUp() override {
    // Copied into a string because a later setenv may invalidate the pointer from getenv. The
    // optional keeps an unset variable apart from an empty one.
    saved_home_ = std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
    saved_xdg_ = std::getenv("XDG_CONFIG_HOME") ? std::optional<std::string>(std::getenv("XDG_CONFIG_HOME")) : std::nullopt;
    ::setenv("HOME", home_.path().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
    else ::unsetenv("HOME");
    // Needs no else branch: SetUp removed the variable, so one that was unset before is already as
    // it was.
    if (saved_xdg_) ::setenv("XDG_CONFIG_HOME", saved_xdg_->c_str(), 1);
  }

  TempDir home_;
  std::optional<std::string> saved_home_, saved_xdg_;
};

TEST_F(LoginItemsTest, PlatformBackendRegistersTheRunningProgramUnderHome) {
  auto items = make_platform_login_items();
  ASSERT_TRUE(items) << items.error();
  // The running program is the test binary itself, and that is the path the entry has to contain.
  auto program = own_executable();
  ASSERT_TRUE(program);
#ifdef __APPLE__
  const fs::path entry = home_ / "Library/LaunchAgents/Orvanta.plist";
#else
  const fs::path entry = home_ / ".config/autostart/Orvanta.desktop";
#endif
  // The inner star opens the result that holds the backend, and the outer one opens the answer of
  // is_enabled.
  EXPECT_FALSE(*(*items)->is_enabled());
  ASSERT_TRUE((*items)->enable());
  EXPECT_TRUE(*(*items)->is_enabled());
  // A plain text search works as long as the test binary's path has no character that the format
  // escapes.
  EXPECT_NE(slurp(entry).find(program->string()), std::string::npos) << slurp(entry);
  ASSERT_TRUE((*items)->enable()) << "registering again replaces the entry";
  ASSERT_TRUE((*items)->disable());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(*(*items)->is_enabled());
  EXPECT_TRUE((*items)->disable()) << "removing an absent entry is no failure";
}

TEST_F(LoginItemsTest, XdgEntryHonoursConfigHomeAndDesktopsSwitchingItOff) {
  const fs::path config = home_ / "config";
  // A copy that already carries the temporary HOME. Changing it affects only the backends it is
  // passed to, not the process.
  auto env = current_environment();
  env["XDG_CONFIG_HOME"] = config.string();
  auto items = make_xdg_autostart_login_items({"Orvanta", "/opt/Orvanta/orvanta", {}, env});
  ASSERT_TRUE(items->enable());
  const fs::path entry = config / "autostart/Orvanta.desktop";
  EXPECT_EQ(slurp(entry),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Orvanta\nExec=/opt/Orvanta/orvanta\n"
            "Terminal=false\nX-GNOME-Autostart-enabled=true\n");
  EXPECT_TRUE(*items->is_enabled());

  // Any one of these marks means off although the file exists and has an Exec line. The last shows
  // that spaces around the equals sign are accepted.
  for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false", "Hidden = true"}) {
    SCOPED_TRACE(off);
    std::ofstream(entry, std::ios::trunc) << "[Desktop Entry]\nType=Application\nExec=orvanta\n"
                                          << off << "\n";
    EXPECT_FALSE(*items->is_enabled());
  }
  // The Hidden key stands after a second group header and so belongs to that action and not to the
  // entry.
  std::ofstream(entry, std::ios::trunc) << "[Desktop Entry]\nExec=orvanta\n[Desktop Action x]\nHidden=true\n";
  EXPECT_TRUE(*items->is_enabled()) << "only the main group counts";

  env["XDG_CONFIG_HOME"] = "relative/config";
  auto fallback = make_xdg_autostart_login_items({"Orvanta", "/opt/Orvanta/orvanta", {}, env});
  ASSERT_TRUE(fallback->enable());
  EXPECT_TRUE(fs::exists(home_ / ".config/autostart/Orvanta.desktop")) << "a relative XDG_CONFIG_HOME is ignored";
}

TEST_F(LoginItemsTest, LaunchAgentPropertyList) {
  auto items = make_launch_agent_login_items({"Orvanta", "/Applications/Orvanta.app/Contents/MacOS/orvanta", {}, current_environment()});
  ASSERT_TRUE(items->enable());
  const fs::path entry = home_ / "Library/LaunchAgents/Orvanta.plist";
  const std::string text = slurp(entry);
  EXPECT_NE(text.find("<key>Label</key>\n  <string>Orvanta</string>"), std::string::npos) << text;
  // The array has a single string because no extra arguments were passed. The match includes line
  // breaks and indentation, so a change of layout breaks it too.
  EXPECT_NE(text.find("<array>\n    <string>/Applications/Orvanta.app/Contents/MacOS/orvanta</string>\n  </array>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<key>RunAtLoad</key>\n  <true/>"), std::string::npos) << text;
  EXPECT_TRUE(*items->is_enabled());
  // The user removing the agent in the system settings shows up as off.
  fs::remove(entry);
  EXPECT_FALSE(*items->is_enabled());
}

TEST_F(LoginItemsTest, ABlockedFolderIsReportedNotIgnored) {
  // A file in the place of .config makes creating the folder below it fail whatever rights the
  // user has, which removing write permission would not do for root.
  std::ofstream(home_ / ".config") << "a file where the folder should be";
  auto items = make_xdg_autostart_login_items({"Orvanta", "/opt/orvanta", {}, current_environment()});
  const Status refused = items->enable();
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find(".config/autostart"), std::string::npos) << refused.error();
  // A path that runs through a file counts as not registered and not as an error.
  EXPECT_FALSE(*items->is_enabled());
}

TEST_F(LoginItemsTest, FailuresNameAHomeThatIsNotUtf8InValidText) {
  const fs::path home = home_ / "Gal\xE1";
  fs::create_directories(home);
  // The two blockers serve one backend each: .config stops the autostart entry and Library the
  // launch agent.
  std::ofstream(home / ".config") << "a file where the folder should be";
  std::ofstream(home / "Library") << "a file where the folder should be";
  const std::map<std::string, std::string> env{{"HOME", home.string()}};
  for (auto make : {&make_xdg_autostart_login_items, &make_launch_agent_login_items}) {
    auto items = make({"Orvanta", "/opt/orvanta", {}, env});
    const Status refused = items->enable();
    ASSERT_FALSE(refused);
    EXPECT_TRUE(is_valid_utf8(refused.error())) << refused.error();
    // The single bad byte becomes the replacement character, EF BF BD in UTF-8, and the slash
    // after it survives, so the folder can still be recognised in the message.
    EXPECT_NE(refused.error().find("Gal\xEF\xBF\xBD/"), std::string::npos) << refused.error();
  }
}

TEST(LoginItemTexts, PathsAreEscapedForEachFormat) {
  struct Case {
    std::string argument;
    std::string exec;
  };
  // Two layers apply in turn. Quoting puts a backslash before a quote, dollar sign, backtick or
  // backslash, then the string value doubles each backslash, so one in the path ends up as four. A
  // percent sign is doubled without needing quotes. An empty argument becomes a pair of quotes, or
  // it would vanish.
  const Case cases[] = {
      {"/opt/orvanta/orvanta", "/opt/orvanta/orvanta"},
      {"/home/me/My Apps/orvanta", "\"/home/me/My Apps/orvanta\""},
      {"/home/me/say \"hi\"/orvanta", "\"/home/me/say \\\\\"hi\\\\\"/orvanta\""},
      {"/home/me/$HOME/orvanta", "\"/home/me/\\\\$HOME/orvanta\""},
      {"/home/me/back\\slash/orvanta", "\"/home/me/back\\\\\\\\slash/orvanta\""},
      {"/home/me/100%/orvanta", "/home/me/100%%/orvanta"},
      {"/home/me/`tick`/orvanta", "\"/home/me/\\\\`tick\\\\`/orvanta\""},
      {"/home/me/new\nline/orvanta", "\"/home/me/new\\nline/orvanta\""},
      {"/home/me/it's/orvanta", "\"/home/me/it's/orvanta\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(desktop_exec_argument(c.argument), c.exec);
  }
  // Arguments are escaped one by one: the path with a space gets quotes and the flag stays bare.
  EXPECT_EQ(xdg_autostart_entry("Orvanta", {"/a b/orvanta", "--flag"}).find("Exec=\"/a b/orvanta\" --flag\n") !=
                std::string::npos,
            true);

  // Builds the text directly, past the path check that refuses ampersands and angle brackets when
  // enabling. Each character is escaped once, so the ampersand of an entity is not escaped again.
  const std::string plist = launch_agent_plist("Orvanta", {"/Apps/R&D <new> \"x\" 'y'/orvanta"});
  EXPECT_NE(plist.find("<string>/Apps/R&amp;D &lt;new&gt; &quot;x&quot; &apos;y&apos;/orvanta</string>"),
            std::string::npos)
      << plist;
}

}  // namespace
}  // namespace orvanta::host
