// Orvanta as a user installs it: `cmake --install` into a temporary prefix and the Debian package
// extracted into a temporary folder. The installed Shell runs from there with its service beside it,
// the desktop files pass the desktop's own validators, and launch at login names the installed program.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "devtools_client.h"
#include "shell_process.h"
#include "smoke_fixture.h"
#include "x_server.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The desktop entry, the metainfo and the icons are all named after this id, so a change here has
// to match the installed file names.
const std::string kAppId = "app.orvanta.Orvanta";
// A script expression that turns true once the page has drawn its first box; the tests wait for it
// before they talk to the Shell.
const std::string kBoxOneShown = "[...document.querySelectorAll('h2')].some(h => h.textContent === 'Box 1')";

// Reads in binary so that PNG bytes arrive unchanged. A file that cannot be opened gives an empty
// string, which png_size then reports as no PNG.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The keys of a desktop entry's main group.
std::map<std::string, std::string> desktop_entry(const fs::path& path) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(read_text(path));
  bool main_group = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.front() == '[') {
      // Any other group header switches this off again, so an Exec line in a later group cannot
      // replace the main one.
      main_group = line == "[Desktop Entry]";
    } else if (const auto eq = line.find('='); main_group && eq != std::string::npos) {
      // Split at the first "=", so a value may contain more of them. A key that is repeated keeps
      // its last value.
      keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return keys;
}

// Width and height from a PNG's header, or nothing when the file is not a PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(const fs::path& path) {
  const std::string bytes = read_text(path);
  // 24 bytes cover the signature (8), the chunk's length (4), "IHDR" (4), the width (4) and the
  // height (4). The size test comes first, so the reads at 16 and 20 below stay inside the data.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  // PNG stores numbers with the highest byte first: 00 00 02 00 gives 512. The cast to unsigned
  // keeps a byte above 0x7F from being sign-extended over the bits already gathered.
  auto number = [&](size_t at) {
    std::uint32_t n = 0;
    for (size_t i = 0; i < 4; ++i) n = (n << 8) | static_cast<unsigned char>(bytes[at + i]);
    return n;
  };
  return std::make_pair(number(16), number(20));
}

// `cmake --install` of this build tree into `prefix`.
::testing::AssertionResult install_into(const fs::path& prefix) {
  // Needs a build tree that is already built. `--prefix` overrides the configured prefix, so
  // nothing is written to the system's own folders, and the command's output becomes the failure
  // message.
  const auto installed = run_command({ORVANTA_CMAKE, "--install", ORVANTA_BUILD_DIR, "--prefix", prefix.string()});
  if (installed.code != 0) return ::testing::AssertionFailure() << installed.output;
  return ::testing::AssertionSuccess();
}

// Starts the Shell at `shell_path` (its page showing "Box 1") and checks that the service it
// launched is the executable in `service_dir`, then ends the Shell cleanly.
void expect_shell_runs_with_service_from(const fs::path& shell_path, const fs::path& service_dir, const fs::path& home) {
  // A failed ASSERT leaves only this function, which therefore returns void. `home` is the home
  // folder the Shell runs with, and the service is expected in `service_dir`.
  ShellProcess shell(shell_path, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page, kBoxOneShown));
  // The service is looked for only after this call has succeeded.
  ASSERT_TRUE(page.evaluate("window.__ORVANTA__.invoke('check_daemon')", 40s).ok) << shell.stderr_text();
  const std::vector<int> pids = service_pids(shell);
  // Exactly one: a second service started by the same Shell fails the test too.
  ASSERT_EQ(pids.size(), 1u);
  std::error_code ec;
  // The kernel's link to the program the process is running, so this tells which file was really
  // started, whatever the command line says.
  const fs::path service = fs::read_symlink("/proc/" + std::to_string(pids[0]) + "/exe", ec);
  ASSERT_FALSE(ec) << ec.message();
  // The kernel reports a path with its links resolved, so the expected path is resolved as well
  // before the two are compared.
  EXPECT_EQ(service, fs::canonical(service_dir / "orvanta-daemon"));

  shell.signal(SIGTERM);
  const auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value()) << "the installed Shell did not end after SIGTERM";
  // Told apart from death by the signal: the Shell has to handle SIGTERM and end by itself with
  // code 0.
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

// Installs afresh for each test into a prefix inside the test's own home folder.
class InstalledPrefix : public SmokeHome {
 protected:
  InstalledPrefix() : SmokeHome("orvanta-install") {}
  void SetUp() override {
    SmokeHome::SetUp();
    // A space in the prefix: the desktop entry has to quote the path it names.
    prefix = home / "install prefix";
    // A fatal failure in SetUp keeps the test body from running, so no test looks at a half-made
    // installation.
    ASSERT_TRUE(install_into(prefix));
  }
  fs::path prefix;
};

TEST_F(InstalledPrefix, TheShellAndItsServiceSitSideBySideBehindTheBinLink) {
  const fs::path link = prefix / "bin" / "orvanta";
  ASSERT_TRUE(fs::is_symlink(link));
  // The target is relative, so the link still holds when the whole tree lies elsewhere: from
  // `bin`, "../lib/orvanta/orvanta" leads to the prefix's own `lib`. The package test depends on
  // the same target.
  EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/orvanta/orvanta"));
  const fs::path shell = fs::canonical(link);
  EXPECT_EQ(shell, fs::canonical(prefix / "lib" / "orvanta" / "orvanta"));
  for (const fs::path& program : {shell, shell.parent_path() / "orvanta-daemon"}) {
    ASSERT_TRUE(fs::is_regular_file(program)) << program;
    // The execute bit for others is the one that lets users besides the owner run an installed
    // program.
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none) << program;
  }
}

TEST_F(InstalledPrefix, DesktopEntryNamesTheInstalledShellAndPassesDesktopFileValidate) {
  const fs::path file = prefix / "share" / "applications" / (kAppId + ".desktop");
  ASSERT_TRUE(fs::is_regular_file(file));
  const auto validated = run_command({"desktop-file-validate", file.string()});
  EXPECT_EQ(validated.code, 0) << validated.output;
  // The validator can print warnings and still exit with 0, so the output has to be empty as well.
  EXPECT_EQ(validated.output, "");

  const auto keys = desktop_entry(file);
  const std::map<std::string, std::string> expected = {
      {"Type", "Application"},
      {"Name", "Orvanta"},
      {"Icon", kAppId},
      {"Categories", "AudioVideo;Video;"},
      {"StartupWMClass", "Orvanta"},
      {"Terminal", "false"},
      // Quoted because of the space in the prefix.
      {"Exec", "\"" + (prefix / "bin" / "orvanta").string() + "\""},
  };
  for (const auto& [key, value] : expected) {
    // at() throws on a missing key; asserting first gives a failure that names the key.
    ASSERT_TRUE(keys.count(key)) << key;
    EXPECT_EQ(keys.at(key), value) << key;
  }
  EXPECT_FALSE(keys.at("Comment").empty());
}

TEST_F(InstalledPrefix, MetainfoPassesAppstreamValidationAndNamesTheDesktopEntry) {
  const fs::path file = prefix / "share" / "metainfo" / (kAppId + ".metainfo.xml");
  ASSERT_TRUE(fs::is_regular_file(file));
  // `--no-net` keeps the result independent of the network, and `--explain` puts the reasons into
  // the output shown on failure.
  const auto validated = run_command({"appstreamcli", "validate", "--no-net", "--explain", file.string()});
  EXPECT_EQ(validated.code, 0) << validated.output;
  const std::string xml = read_text(file);
  // The release tag is searched for without its end, so further attributes after the version do
  // not matter.
  for (const std::string& part : {"<id>" + kAppId + "</id>", "<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>",
                                  std::string("<release version=\"1.0.11\""), std::string("<summary>"),
                                  std::string("<description>")})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
}

TEST_F(InstalledPrefix, IconIsInstalledAsSvgAndAsPngsOfEachHicolorSize) {
  const fs::path hicolor = prefix / "share" / "icons" / "hicolor";
  // Compared byte for byte with the source, so the installed drawing has to be an unchanged copy.
  EXPECT_EQ(read_text(hicolor / "scalable" / "apps" / (kAppId + ".svg")),
            read_text(fs::path(ORVANTA_SOURCE_DIR) / "resources" / "icons" / (kAppId + ".svg")));
  for (std::uint32_t size : {48u, 128u, 256u, 512u}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    // The size is read from the image itself, so a 256-pixel image placed in the folder "128x128"
    // fails.
    const auto dimensions = png_size(hicolor / folder / "apps" / (kAppId + ".png"));
    ASSERT_TRUE(dimensions.has_value()) << folder;
    EXPECT_EQ(*dimensions, std::make_pair(size, size)) << folder;
  }
}

TEST_F(InstalledPrefix, InstalledShellStartsItsServiceFromBesideItself) {
  // Started through the link in `bin` while the service is expected in `lib/orvanta`, so the Shell
  // has to find its real place behind the link.
  expect_shell_runs_with_service_from(prefix / "bin" / "orvanta", prefix / "lib" / "orvanta", home);
}

// The launcher groups the running window under its entry by the window's class.
TEST_F(InstalledPrefix, TheWindowsClassIsTheEntrysStartupWMClassAndTheWindowHasTheIcon) {
  // Declared before the Shell so that it is destroyed after it, and the display outlives the
  // window drawn on it.
  XServer x;
  const std::string display = x.start(home / "xvfb.log");
  ASSERT_FALSE(display.empty()) << read_text(home / "xvfb.log");
  ShellProcess shell(prefix / "bin" / "orvanta", home);
  // A real X window is needed here, because the offscreen platform has no window class or icon
  // property to query.
  shell.env["QT_QPA_PLATFORM"] = "xcb";
  shell.env["DISPLAY"] = display;
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page, kBoxOneShown));

  // xwininfo's tree shows each window as: 0x... "title": ("instance" "class") ...
  const std::string wm_class = desktop_entry(prefix / "share" / "applications" / (kAppId + ".desktop"))["StartupWMClass"];
  std::string window, tree;
  // The window may reach the display later than the page reports its box, so the tree is read
  // again until the window appears or 15 seconds pass.
  ASSERT_TRUE(eventually(
      [&] {
        // Kept outside the lambda so that the last tree read can be printed when the window is
        // never found.
        tree = run_command({"xwininfo", "-root", "-tree"}, {{"DISPLAY", display}}).output;
        std::istringstream lines(tree);
        for (std::string line; std::getline(lines, line);) {
          // Title, instance and class are matched together: with the class "Orvanta" the text
          // sought is "Orvanta": ("orvanta" "Orvanta"). Helper windows of the same program with
          // another title are passed over.
          if (line.find("\"Orvanta\": (\"orvanta\" \"" + wm_class + "\")") == std::string::npos) continue;
          std::istringstream words(line);
          // The first word of the line is the window's id, which xprop needs below.
          words >> window;
          return true;
        }
        return false;
      },
      15s))
      << "no window of class " << wm_class << " in\n"
      << tree;
  // `-len` cuts the printout short, as the icon's pixels would fill pages.
  const auto icon = run_command({"xprop", "-id", window, "-len", "8", "_NET_WM_ICON"}, {{"DISPLAY", display}});
  EXPECT_EQ(icon.code, 0) << icon.output;
  // For a window without the property xprop prints that it was not found, so the start of the text
  // is checked besides the exit code.
  EXPECT_EQ(icon.output.rfind("_NET_WM_ICON(CARDINAL) = ", 0), 0u) << icon.output;

  shell.signal(SIGTERM);
  const auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

class UserInstall : public SmokeHome {
 protected:
  UserInstall() : SmokeHome("orvanta-user-install") {}
};

TEST_F(UserInstall, LaunchAtLoginWritesAnAutostartEntryForTheInstalledShell) {
  // The per-user prefix: programs go to `.local/bin` and shared data to `.local/share`.
  const fs::path local = home / ".local";
  ASSERT_TRUE(install_into(local));
  ShellProcess shell(local / "bin" / "orvanta", home);
  // Both folders point into the test's home, so the autostart entry is written there and the real
  // user's settings stay untouched.
  shell.env["XDG_CONFIG_HOME"] = (home / ".config").string();
  shell.env["XDG_DATA_HOME"] = (local / "share").string();
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page, kBoxOneShown));

  const Evaluation enabled = page.evaluate("window.__ORVANTA__.invoke('set_launch_at_login', { enabled: true })");
  ASSERT_TRUE(enabled.ok) << enabled.value;
  // The command has nothing to return, so success arrives as null.
  EXPECT_TRUE(enabled.value.is_null()) << enabled.value;
  const fs::path entry = home / ".config" / "autostart" / "Orvanta.desktop";
  ASSERT_TRUE(fs::is_regular_file(entry));
  const auto keys = desktop_entry(entry);
  ASSERT_TRUE(keys.count("Exec"));
  // The autostart entry names the resolved program under `lib`, whereas the installed menu entry
  // names the link in `bin`.
  EXPECT_EQ(keys.at("Exec"), fs::canonical(local / "lib" / "orvanta" / "orvanta").string());
  const auto validated = run_command({"desktop-file-validate", entry.string()});
  EXPECT_EQ(validated.code, 0) << validated.output;
  // Read back through the page, so the switch the user sees has to agree with the entry on disk.
  const Evaluation on = page.evaluate("window.__ORVANTA__.invoke('get_preferences')");
  ASSERT_TRUE(on.ok) << on.value;
  EXPECT_EQ(on.value["launchAtLogin"], true) << on.value;

  const Evaluation disabled = page.evaluate("window.__ORVANTA__.invoke('set_launch_at_login', { enabled: false })");
  ASSERT_TRUE(disabled.ok) << disabled.value;
  const Evaluation off = page.evaluate("window.__ORVANTA__.invoke('get_preferences')");
  ASSERT_TRUE(off.ok) << off.value;
  EXPECT_EQ(off.value["launchAtLogin"], false) << off.value;

  shell.signal(SIGTERM);
  const auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

class DebianPackage : public SmokeHome {
 protected:
  DebianPackage() : SmokeHome("orvanta-package") {}
};

TEST_F(DebianPackage, CarriesComputedDependenciesAndRunsWhenExtracted) {
  // The same configuration as `make package`, written into the test's own folder.
  const fs::path out = home / "package";
  // `-B` sends the package to the test's folder instead of the build tree.
  const auto packed = run_command({ORVANTA_CPACK, "--config", std::string(ORVANTA_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                                   out.string()});
  ASSERT_EQ(packed.code, 0) << packed.output;
  const auto arch = run_command({"dpkg", "--print-architecture"});
  ASSERT_EQ(arch.code, 0);
  // dpkg ends its answer with a newline, which is cut off: "amd64\n" gives
  // "orvanta_1.0.11_amd64.deb".
  const fs::path deb = out / ("orvanta_1.0.11_" + arch.output.substr(0, arch.output.find('\n')) + ".deb");
  ASSERT_TRUE(fs::is_regular_file(deb)) << packed.output;

  const auto info = run_command({"dpkg-deb", "--info", deb.string()});
  ASSERT_EQ(info.code, 0) << info.output;
  // dpkg-deb indents each field by a space, and the newline closes the value, so a longer package
  // name would not match.
  EXPECT_NE(info.output.find(" Package: orvanta\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find(" Version: 1.0.11\n"), std::string::npos) << info.output;
  // Computed from the binaries: the C and C++ libraries, and the web engine and SVG renderer of the Shell.
  const auto depends_at = info.output.find(" Depends: ");
  ASSERT_NE(depends_at, std::string::npos) << info.output;
  // Cuts out the one Depends line, so a library named elsewhere in the output does not count. The
  // leading space in the search also keeps a Pre-Depends field from matching.
  const std::string depends = info.output.substr(depends_at, info.output.find('\n', depends_at) - depends_at);
  // The "(>=" asks for a minimum version beside each name; a bare library name is not enough.
  for (const char* library : {"libc6 (>=", "libqt6webenginewidgets6 (>=", "libqt6svg6 (>=", "libstdc++6 (>="})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in" << depends;

  const auto contents = run_command({"dpkg-deb", "--contents", deb.string()});
  ASSERT_EQ(contents.code, 0) << contents.output;
  // The newline after a path marks its end: without it "./usr/lib/orvanta/orvanta" would also be
  // found in the service's line.
  for (const std::string& file :
       {std::string("./usr/bin/orvanta -> ../lib/orvanta/orvanta"), std::string("./usr/lib/orvanta/orvanta\n"),
        std::string("./usr/lib/orvanta/orvanta-daemon\n"), "./usr/share/applications/" + kAppId + ".desktop\n",
        "./usr/share/metainfo/" + kAppId + ".metainfo.xml\n", "./usr/share/icons/hicolor/scalable/apps/" + kAppId + ".svg\n",
        "./usr/share/icons/hicolor/48x48/apps/" + kAppId + ".png\n",
        "./usr/share/icons/hicolor/512x512/apps/" + kAppId + ".png\n", std::string("./usr/share/doc/orvanta/copyright\n")})
    EXPECT_NE(contents.output.find(file), std::string::npos) << file << contents.output;

  const fs::path root = home / "root";
  // Only unpacks the files: nothing is registered with dpkg, no install scripts run, and no root
  // rights are needed.
  const auto extracted = run_command({"dpkg-deb", "--extract", deb.string(), root.string()});
  ASSERT_EQ(extracted.code, 0) << extracted.output;
  // Inside the package the entry names the program where apt puts it.
  EXPECT_EQ(desktop_entry(root / "usr" / "share" / "applications" / (kAppId + ".desktop"))["Exec"], "/usr/bin/orvanta");
  // The Shell is started by its path in the extracted tree, not by the entry's Exec, and has to
  // find its service there without anything under the real `/usr`.
  expect_shell_runs_with_service_from(root / "usr" / "bin" / "orvanta", root / "usr" / "lib" / "orvanta", home);
}

}  // namespace
}  // namespace orvanta::smoke
