/*
 * Binds the commands for show files, the recent list and the preferences to the functions in
 * orvanta::documents. Each body reads its arguments from the JSON by key and returns the
 * function's answer unchanged. The results of add are dropped, so a name used here must also stand
 * in the command table, which add checks.
 */
#include "app/commands.h"
#include "documents/commands.h"

namespace orvanta::app {

void register_documents_commands(Dispatcher& dispatcher) {
  // Both at and get throw on a missing key or another type; the dispatcher's validate has run by
  // then, so the keys and types here must match the table's.
  auto text = [](const Json& args, const char* name) { return args.at(name).get<std::string>(); };
  auto flag = [](const Json& args, const char* name) { return args.at(name).get<bool>(); };
  (void)dispatcher.add("save_show_file", [text](const AppHandle& app, const Json& args) {
    return documents::save_show_file(app, text(args, "path"), text(args, "contents"));
  });
  (void)dispatcher.add("read_recent_show_file", [text](const AppHandle& app, const Json& args) {
    return documents::read_recent_show_file(app, text(args, "path"));
  });
  (void)dispatcher.add("record_recent_file", [text](const AppHandle& app, const Json& args) {
    return documents::record_recent_file(app, text(args, "path"));
  });
  (void)dispatcher.add("get_most_recent_file",
                       [](const AppHandle& app, const Json&) { return documents::get_most_recent_file(app); });
  (void)dispatcher.add("get_preferences",
                       [](const AppHandle& app, const Json&) { return documents::get_preferences(app); });
  (void)dispatcher.add("set_menu_bar_icon", [flag](const AppHandle& app, const Json& args) {
    return documents::set_menu_bar_icon(app, flag(args, "enabled"));
  });
  (void)dispatcher.add("set_launch_at_login", [flag](const AppHandle& app, const Json& args) {
    return documents::set_launch_at_login(app, flag(args, "enabled"));
  });
}

}  // namespace orvanta::app
