/*
 * Checks which programs may register themselves to start at login, and that switching this on or
 * off really takes effect. The path rules run over tables of paths that need no files on disk.
 * set_launch_at_login is driven twice: with the two file backends writing under a temporary HOME,
 * and with a scripted facility that can fail or ignore a request. context_for ties a facility, a
 * program and a rule together for these calls, while exec_arguments and plist_program turn a
 * written entry back into a path, so that programs are compared and not escaped text.
 */
#include "documents/launch_at_login.h"

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "host/login_items.h"
#include "file_text.h"
#include "temp_dir.h"

namespace orvanta::documents {
namespace {

namespace fs = std::filesystem;
using orvanta::testing::slurp;
using orvanta::testing::TempDir;

// A login-item facility whose answers the test decides.
class ScriptedLoginItems : public host::LoginItems {
 public:
  Status enable() override {
    // Counted before the failure is considered, so zero means that the facility was never asked at
    // all.
    ++enables;
    if (enable_failure) return fail(*enable_failure);
    // With ignores_changes set, the request reports success and alters nothing, which only a later
    // is_enabled can reveal.
    if (!ignores_changes) registered = true;
    return success();
  }
  Status disable() override {
    ++disables;
    if (!ignores_changes) registered = false;
    return success();
  }
  Result<bool> is_enabled() override {
    if (query_failure) return fail(*query_failure);
    return registered;
  }
  bool registered = false;
  bool ignores_changes = false;
  int enables = 0, disables = 0;
  std::optional<std::string> enable_failure, query_failure;
};

// The file has to exist because enabling resolves the program's path on disk first. Its content
// does not matter, as nothing here runs it.
fs::path make_program(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path program = folder / "orvanta";
  std::ofstream(program) << "#!/bin/sh\n";
  return program;
}

// The program is captured by copy since callers pass temporaries, while items must outlive the
// context. The fixed home keeps the result independent of the user who runs the tests.
LaunchContext context_for(host::LoginItems& items, const fs::path& program, InstallRule rule) {
  return LaunchContext{items, [program]() -> Result<fs::path> { return program; }, rule, "/home/nobody"};
}

// Reads an Exec value back the way a desktop does: the string-value escapes first, then "%%", then
// the shell-like quoting. Anything the writer escaped wrongly comes back as a different program.
std::vector<std::string> exec_arguments(const std::string& value) {
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash in last place has nothing to escape and is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      unescaped += value[i];
      continue;
    }
    // Any other character stands for itself, which also turns a doubled backslash into one. A
    // writer that escaped a dollar sign with a single backslash would lose that backslash here,
    // before the quoting is read.
    const char next = value[++i];
    unescaped += next == 'n' ? '\n' : next == 't' ? '\t'
                                  : next == 'r'   ? '\r'
                                  : next == 's'   ? ' '
                                                  : next;
  }
  std::string expanded;
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    expanded += unescaped[i];
    if (unescaped[i] == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') ++i;
  }
  std::vector<std::string> arguments;
  std::string current;
  // started tells an empty quoted argument from no argument: a pair of quotes yields one empty
  // string, while extra spaces yield nothing.
  bool quoted = false, started = false;
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    const char c = expanded[i];
    // Inside quotes a backslash escapes only these four characters and is ordinary text before any
    // other. Taking both characters at once keeps an escaped quote from ending the quoted part.
    if (quoted && c == '\\' && i + 1 < expanded.size() && std::string("\"`$\\").find(expanded[i + 1]) != std::string::npos) {
      current += expanded[++i];
    } else if (c == '"') {
      quoted = !quoted;
      started = true;
    } else if (!quoted && c == ' ') {
      if (started) arguments.push_back(current);
      current.clear();
      started = false;
    } else {
      current += c;
      started = true;
    }
  }
  if (started) arguments.push_back(current);
  return arguments;
}

// One line is enough, because a line break inside a path is written as an escape. Without an Exec
// line the empty result gives no arguments, so the comparison with the one expected program fails.
std::string exec_value(const std::string& entry) {
  std::istringstream lines(entry);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Exec=", 0) == 0) return line.substr(5);
  return "";
}

// The first <string> of ProgramArguments with the five XML entities undone.
std::string plist_program(const std::string& plist) {
  // Searching from the key onwards passes over strings that belong to earlier keys, such as the
  // label.
  const auto array = plist.find("<key>ProgramArguments</key>");
  const auto open = plist.find("<string>", array);
  if (array == std::string::npos || open == std::string::npos) return "";
  // The opening string tag is 8 characters long, so this is where its text begins.
  const auto begin = open + 8;
  std::string raw = plist.substr(begin, plist.find("</string>", begin) - begin), text;
  const std::pair<const char*, char> entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  // One pass from left to right, stepping over each entity once it is decoded. Thus &amp;lt; gives
  // the text &lt; and is not decoded a second time into a less-than sign.
  for (std::size_t i = 0; i < raw.size();) {
    bool replaced = false;
    for (const auto& [name, c] : entities)
      if (raw.compare(i, std::strlen(name), name) == 0) {
        text += c;
        i += std::strlen(name);
        replaced = true;
        break;
      }
    if (!replaced) text += raw[i++];
  }
  return text;
}

// The real file backends under a temporary HOME: what the refusals leave behind, and whether the
// written entry names the very program that asked for it.
TEST(SetLaunchAtLoginWithFileBackends, RefusalsWriteNothingAndTheEntryNamesTheProgram) {
  TempDir home;
  // Holds HOME and nothing else, so an XDG_CONFIG_HOME set on the machine cannot move the
  // autostart entry elsewhere.
  const std::map<std::string, std::string> env{{"HOME", home.path().string()}};
  struct Backend {
    const char* label;
    fs::path entry;
    std::unique_ptr<host::LoginItems> (*make)(host::LoginItemConfig);
  };
  const Backend backends[] = {
      {"xdg autostart", home / ".config/autostart/Orvanta.desktop", &host::make_xdg_autostart_login_items},
      {"launch agent", home / "Library/LaunchAgents/Orvanta.plist", &host::make_launch_agent_login_items},
  };
  // One program for each reason: no bundle above it, an ampersand inside an otherwise good bundle
  // path, and a bundle extension in the wrong case.
  const fs::path refused_programs[] = {
      make_program(home / "build/bin"),
      make_program(home / "Shows & Co/Orvanta.app/Contents/MacOS"),
      make_program(home / "Orvanta.APP/Contents/MacOS"),
  };
  // Quotes, a dollar sign, a percent sign, a backslash and spaces all pass the path check, so it
  // is left to each format's escaping to carry them through unharmed.
  const fs::path installed = make_program(home / "My \"Apps\" $HOME 100% back\\slash/Orvanta.app/Contents/MacOS");

  for (const auto& backend : backends) {
    SCOPED_TRACE(backend.label);
    for (const auto& program : refused_programs) {
      SCOPED_TRACE(program.string());
      auto items = backend.make({"Orvanta", program, {}, env});
      const Status refused = set_launch_at_login(context_for(*items, program, InstallRule::AppBundle), true);
      ASSERT_FALSE(refused);
      EXPECT_FALSE(fs::exists(backend.entry));
      EXPECT_FALSE(*items->is_enabled());
    }

    auto items = backend.make({"Orvanta", installed, {}, env});
    const auto context = context_for(*items, installed, InstallRule::AppBundle);
    ASSERT_TRUE(set_launch_at_login(context, true));
    ASSERT_TRUE(set_launch_at_login(context, true)) << "enabling twice succeeds both times";
    const std::string entry = slurp(backend.entry);
    if (backend.entry.extension() == ".desktop") {
      // Expecting exactly one argument also proves that the spaces in the folder name did not
      // split the path.
      EXPECT_EQ(exec_arguments(exec_value(entry)), std::vector<std::string>{installed.string()}) << entry;
    } else {
      EXPECT_EQ(plist_program(entry), installed.string()) << entry;
    }
    EXPECT_TRUE(*items->is_enabled());

    // Disabling needs no installed program: a build-tree run may still switch it off.
    auto from_build = backend.make({"Orvanta", refused_programs[0], {}, env});
    // The entry was written for the installed program, yet this one removes it: both use the name
    // Orvanta, and the entry's file is named after that and not after the program.
    ASSERT_TRUE(set_launch_at_login(context_for(*from_build, refused_programs[0], InstallRule::AppBundle), false));
    EXPECT_FALSE(fs::exists(backend.entry));
    // Asked through the object that enabled the entry, which must look at the disk and not
    // remember its own success.
    EXPECT_FALSE(*items->is_enabled());
  }
}

TEST(LaunchPathRules, WhatCountsAsAnInstalledApplication) {
  struct Case {
    const char* path;
    bool bundle;     // macOS rule
    bool installed;  // Linux rule
  };
  // The extension must match in exact case and have a name before it, so .app alone does not
  // count, while a bundle that is itself the last part does. The Linux rule also accepts bundles.
  // Its folders match by whole parts: /usrx is not /usr, and /usr itself is not inside /usr.
  const Case cases[] = {
      {"/Applications/Orvanta.app/Contents/MacOS/orvanta", true, true},
      {"/Users/me/Orvanta.app", true, true},
      {"/Applications/Orvanta.APP/Contents/MacOS/orvanta", false, false},
      {"/Applications/Orvanta.App/Contents/MacOS/orvanta", false, false},
      {"/Applications/.app/Contents/MacOS/orvanta", false, false},
      {"/work/main/build/documents/bin/orvanta", false, false},
      {"/usr/bin/orvanta", false, true},
      {"/usr/local/bin/orvanta", false, true},
      {"/opt/orvanta/bin/orvanta", false, true},
      {"/home/nobody/.local/bin/orvanta", false, true},
      {"/home/nobody/local/bin/orvanta", false, false},
      {"/usrx/bin/orvanta", false, false},
      {"/usr", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(has_app_bundle_ancestor(c.path), c.bundle);
    EXPECT_EQ(is_installed_location(c.path, "/home/nobody"), c.installed);
  }
}

TEST(LaunchPathRules, RefusalsInTheirOrder) {
  struct Case {
    std::string path;
    InstallRule rule;
    std::string expected;  // empty: accepted
  };
  // The paths with two faults fix the order. A missing bundle is reported before an ampersand, and
  // invalid UTF-8 is also reported before an ampersand.
  const Case cases[] = {
      {"/Applications/Orvanta.app/Contents/MacOS/orvanta", InstallRule::AppBundle, ""},
      {"/work/build/bin/orvanta", InstallRule::AppBundle, kNoAppBundle},
      {"/work/build/bin/orvanta", InstallRule::InstalledLocation, kNoAppBundle},
      {"/Apps/Orvanta.APP/Contents/MacOS/orvanta", InstallRule::AppBundle, kNoAppBundle},
      {"/Shows & Co/Orvanta.app/Contents/MacOS/orvanta", InstallRule::AppBundle, kUnsafePath},
      {"/opt/a<b/orvanta", InstallRule::InstalledLocation, kUnsafePath},
      {"/usr/lib/a>b/orvanta", InstallRule::InstalledLocation, kUnsafePath},
      {"/Apps/Gal\xE1/Orvanta.app/orvanta", InstallRule::AppBundle, kNotUtf8Path},
      {"/Apps/Gal\xE1 & Co/Orvanta.app/orvanta", InstallRule::AppBundle, kNotUtf8Path},
      {"/build/Shows & Co/orvanta", InstallRule::AppBundle, kNoAppBundle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Status checked = check_launch_path(c.path, c.rule, "/home/nobody");
    // Folds success into the empty string so that accepted and refused paths share one comparison.
    EXPECT_EQ(checked ? std::string() : checked.error(), c.expected);
  }
}

TEST(SetLaunchAtLogin, RefusesBeforeRegisteringAnything) {
  TempDir dir;
  struct Case {
    fs::path folder;
    std::string expected;
  };
  const Case cases[] = {
      {dir / "build/bin", kNoAppBundle},
      {dir / "Shows & Co/Orvanta.app/Contents/MacOS", kUnsafePath},
      {dir / "Orvanta.APP/Contents/MacOS", kNoAppBundle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.string());
    for (InstallRule rule : {InstallRule::AppBundle, InstallRule::InstalledLocation}) {
      // A fresh facility for each rule, so that the count of zero below speaks for this one call.
      ScriptedLoginItems items;
      const Status refused = set_launch_at_login(context_for(items, make_program(c.folder), rule), true);
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error(), c.expected);
      EXPECT_EQ(items.enables, 0);
    }
  }
}

TEST(SetLaunchAtLogin, JudgesTheResolvedProgramNotTheLinkToIt) {
  TempDir dir;
  const fs::path inside = make_program(dir / "Orvanta.app/Contents/MacOS");
  const fs::path outside = make_program(dir / "build");
  // Made by hand because create_symlink does not create the folder that is to hold the link.
  fs::create_directories(dir / "Links.app");
  // The two links mislead in opposite directions: this one has no bundle in its own path but leads
  // into one, and the next lies inside a folder named like a bundle but leads out of it.
  fs::create_symlink(inside, dir / "link-to-bundle");
  fs::create_symlink(outside, dir / "Links.app/link-out");

  ScriptedLoginItems items;
  EXPECT_TRUE(set_launch_at_login(context_for(items, dir / "link-to-bundle", InstallRule::AppBundle), true));
  EXPECT_EQ(set_launch_at_login(context_for(items, dir / "Links.app/link-out", InstallRule::AppBundle), true).error(),
            kNoAppBundle);
  // Resolving fails before the bundle rule is applied. Otherwise this path, which has no bundle
  // above it, would have given kNoAppBundle.
  EXPECT_EQ(set_launch_at_login(context_for(items, dir / "gone", InstallRule::AppBundle), true).error(),
            "No such file or directory");
}

TEST(SetLaunchAtLogin, RegistersAndVerifies) {
  TempDir dir;
  const fs::path program = make_program(dir / "Orvanta.app/Contents/MacOS");
  ScriptedLoginItems items;
  const auto context = context_for(items, program, InstallRule::AppBundle);
  EXPECT_TRUE(set_launch_at_login(context, true));
  EXPECT_TRUE(set_launch_at_login(context, true)) << "enabling twice succeeds both times";
  EXPECT_TRUE(items.registered);
  EXPECT_TRUE(set_launch_at_login(context, false));
  EXPECT_FALSE(items.registered);

  // The facility is switched off at this point, so an ignored enable leaves it off. Asking
  // is_enabled afterwards exposes the false success as kNotApplied.
  items.ignores_changes = true;
  EXPECT_EQ(set_launch_at_login(context, true).error(), kNotApplied);
  // Set by hand so that the ignored disable also leaves the wrong state behind.
  items.registered = true;
  EXPECT_EQ(set_launch_at_login(context, false).error(), kNotApplied);

  items.ignores_changes = false;
  // registered is still true here, and the failure appears all the same: enabling goes to the
  // facility even when the entry already exists.
  items.enable_failure = "Could not write the launch agent";
  EXPECT_EQ(set_launch_at_login(context, true).error(), "Could not write the launch agent");
  items.enable_failure.reset();
  // When the check itself fails, its own error is passed on, not kNotApplied.
  items.query_failure = "Could not read the launch agent";
  EXPECT_EQ(set_launch_at_login(context, true).error(), "Could not read the launch agent");
}

TEST(SetLaunchAtLogin, DisablingMakesNoPathChecks) {
  TempDir dir;
  ScriptedLoginItems items;
  items.registered = true;
  bool asked_for_program = false;
  // Would name a refused program if it were asked. The flag proves more than the success does: the
  // path is not even looked up.
  const LaunchContext context{items, [&]() -> Result<fs::path> {
                                asked_for_program = true;
                                return dir / "build/bin/orvanta";
                              },
                              InstallRule::AppBundle, "/home/nobody"};
  EXPECT_TRUE(set_launch_at_login(context, false));
  EXPECT_FALSE(items.registered);
  EXPECT_FALSE(asked_for_program);
}

}  // namespace
}  // namespace orvanta::documents
