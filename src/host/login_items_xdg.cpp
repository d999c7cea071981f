// Linux and other XDG desktops: an autostart entry, $XDG_CONFIG_HOME/autostart/<name>.desktop
// (~/.config/autostart by default), which the session starts at login.
#include <sstream>
#include <utility>

#include "host/login_items.h"
#include "host/login_items_files.h"

namespace orvanta::host {

namespace {

// The general rule for string values of a desktop entry, applied after the Exec quoting.
std::string string_value_escaped(const std::string& text) {
  // Escaping the backslash together with the others in one pass keeps the backslash of a new "\n"
  // from being doubled.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string trimmed(const std::string& text) {
  // "\r" is stripped as well, so a file with CRLF line ends still matches the exact comparisons in
  // entry_switched_off.
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// A desktop may switch an entry off without deleting it.
bool entry_switched_off(const std::string& text) {
  // One switching-off line is enough, whatever other lines say. Keys and values are compared with
  // exact case after trimming, so "Hidden = true" counts.
  std::istringstream lines(text);
  std::string line;
  bool in_main_group = false;
  while (std::getline(lines, line)) {
    line = trimmed(line);
    if (!line.empty() && line.front() == '[') {
      // Each group header sets this anew, so a "Hidden=true" under another group, such as a
      // desktop action, is ignored.
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    const auto eq = line.find('=');
    if (!in_main_group || eq == std::string::npos) continue;
    const std::string key = trimmed(line.substr(0, eq)), value = trimmed(line.substr(eq + 1));
    if (key == "Hidden" && value == "true") return true;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return true;
  }
  return false;
}

// An absolute XDG_CONFIG_HOME is enough by itself; HOME is looked at only when that is unset,
// empty or relative.
Result<std::filesystem::path> autostart_file(const LoginItemConfig& config) {
  const std::string file = config.app_name + ".desktop";
  auto xdg = config.env.find("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  if (xdg != config.env.end() && std::filesystem::path(xdg->second).is_absolute())
    return std::filesystem::path(xdg->second) / "autostart" / file;
  auto home = config.env.find("HOME");
  if (home == config.env.end() || home->second.empty())
    return fail("Could not find the autostart folder: HOME is not set");
  return std::filesystem::path(home->second) / ".config" / "autostart" / file;
}

bool autostart_entry_active(const std::string& text) { return !entry_switched_off(text); }

}  // namespace

// Quoting comes first and the string escaping last, because a desktop undoes them in the opposite
// order. One backslash in an argument therefore ends up as four: the quoting makes it two,
// string_value_escaped doubles both. An empty argument becomes a pair of quotes, so it is not
// lost.
std::string desktop_exec_argument(const std::string& argument) {
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#`()";
  std::string exec;
  if (argument.empty() || argument.find_first_of(reserved) != std::string::npos) {
    exec += '"';
    for (char c : argument) {
      // These four keep a special meaning inside double quotes; the other reserved characters need
      // only the quotes.
      if (c == '"' || c == '`' || c == '$' || c == '\\') exec += '\\';
      exec += c;
    }
    exec += '"';
  } else {
    exec = argument;
  }
  // Field codes start with "%"; a literal one is doubled.
  std::string codes_escaped;
  // Done for unquoted text too, as "%" is not in `reserved`: "50%" becomes "50%%".
  for (char c : exec) {
    codes_escaped += c;
    if (c == '%') codes_escaped += '%';
  }
  return string_value_escaped(codes_escaped);
}

std::string xdg_autostart_entry(const std::string& name, const std::vector<std::string>& command) {
  std::string exec;
  for (const auto& argument : command) {
    // An escaped argument is never empty, so an empty `exec` means the first one.
    if (!exec.empty()) exec += ' ';
    exec += desktop_exec_argument(argument);
  }
  // The name is no command line, so it gets only the string escaping. The last line is the key
  // entry_switched_off looks for, written here as on.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" +
         string_value_escaped(name) +
         "\n"
         "Exec=" +
         exec +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::unique_ptr<LoginItems> make_xdg_autostart_login_items(LoginItemConfig config) {
  // By position as in EntryFormat: where the entry lives, what it says, whether it is active.
  return login_files::make_entry_file_login_items(std::move(config),
                                                  {autostart_file, xdg_autostart_entry, autostart_entry_active});
}

}  // namespace orvanta::host
