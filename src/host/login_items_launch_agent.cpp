// macOS: a per-user launch agent, ~/Library/LaunchAgents/<name>.plist, which launchd reads at login.
#include <utility>

#include "host/login_items.h"
#include "host/login_items_files.h"

namespace orvanta::host {

namespace {

// Works in one pass over the input, so the "&" of an entity just written is not escaped again:
// "A&B" becomes "A&amp;B". Bytes of multi-byte UTF-8 characters never equal these five and pass
// through unchanged.
std::string xml_escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// An empty HOME is refused like an unset one, since it would give a path relative to the working
// directory.
Result<std::filesystem::path> launch_agent_file(const LoginItemConfig& config) {
  auto home = config.env.find("HOME");
  if (home == config.env.end() || home->second.empty())
    return fail("Could not find the launch agents folder: HOME is not set");
  return std::filesystem::path(home->second) / "Library" / "LaunchAgents" / (config.app_name + ".plist");
}

// An agent file that is there counts as on, whatever it says.
bool launch_agent_active(const std::string&) { return true; }

}  // namespace

// RunAtLoad makes launchd start the program when it loads the agent, which happens at login;
// enabling only writes this file and starts nothing.
std::string launch_agent_plist(const std::string& label, const std::vector<std::string>& program_arguments) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "  <key>Label</key>\n"
      "  <string>" +
      xml_escaped(label) +
      "</string>\n"
      "  <key>ProgramArguments</key>\n"
      "  <array>\n";
  // Each argument is an element of its own and no shell splits it, so a path with spaces needs no
  // quotes.
  for (const auto& argument : program_arguments) text += "    <string>" + xml_escaped(argument) + "</string>\n";
  text +=
      "  </array>\n"
      "  <key>RunAtLoad</key>\n"
      "  <true/>\n"
      "</dict>\n"
      "</plist>\n";
  return text;
}

std::unique_ptr<LoginItems> make_launch_agent_login_items(LoginItemConfig config) {
  // Filled by position: the order must match EntryFormat's members.
  return login_files::make_entry_file_login_items(std::move(config),
                                                  {launch_agent_file, launch_agent_plist, launch_agent_active});
}

}  // namespace orvanta::host
