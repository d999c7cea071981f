// macOS: a per-user launch agent, ~/Library/LaunchAgents/<name>.plist, which launchd reads at login.
#include <utility>

#include "host/login_items.h"
#include "host/login_items_files.h"

namespace orvanta::host {

namespace {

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

class LaunchAgentLoginItems : public LoginItems {
 public:
  explicit LaunchAgentLoginItems(LoginItemConfig config) : config_(std::move(config)) {}

  Status enable() override {
    auto file = entry_file();
    if (!file) return fail(file.error());
    std::vector<std::string> arguments{config_.program.string()};
    arguments.insert(arguments.end(), config_.args.begin(), config_.args.end());
    return login_files::write_entry(*file, launch_agent_plist(config_.app_name, arguments));
  }

  Status disable() override {
    auto file = entry_file();
    if (!file) return fail(file.error());
    return login_files::remove_entry(*file);
  }

  Result<bool> is_enabled() override {
    auto file = entry_file();
    if (!file) return fail(file.error());
    auto entry = login_files::read_entry(*file);
    if (!entry) return fail(entry.error());
    return entry->has_value();
  }

 private:
  Result<std::filesystem::path> entry_file() const {
    auto home = config_.env.find("HOME");
    if (home == config_.env.end() || home->second.empty())
      return fail("Could not find the launch agents folder: HOME is not set");
    return std::filesystem::path(home->second) / "Library" / "LaunchAgents" / (config_.app_name + ".plist");
  }

  LoginItemConfig config_;
};

}  // namespace

std::string launch_agent_plist(const std::string& label, const std::vector<std::string>& program_arguments) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "  <key>Label</key>\n"
      "  <string>" + xml_escaped(label) + "</string>\n"
      "  <key>ProgramArguments</key>\n"
      "  <array>\n";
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
  return std::make_unique<LaunchAgentLoginItems>(std::move(config));
}

}  // namespace orvanta::host
