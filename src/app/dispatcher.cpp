/*
 * Holds the table of known commands and runs a call against it. The table fixes each command's
 * arguments and thread, while add attaches the bodies separately, so a command can run only when
 * it has both. A call passes through validate, then its body runs inside a guard that turns
 * exceptions into failures, and the outcome goes to the reply.
 */
#include "app/dispatcher.h"

#include <exception>

namespace orvanta::app {

const std::vector<CommandSpec>& command_table() {
  static const std::vector<CommandSpec> table = {
      {"check_daemon", {}, Runs::Async},
      {"restart_daemon", {}, Runs::Sync},
      {"get_app_version", {}, Runs::Sync},
      {"save_show_file", {{"path", ArgType::Text}, {"contents", ArgType::Text}}, Runs::Async},
      {"read_recent_show_file", {{"path", ArgType::Text}}, Runs::Async},
      {"record_recent_file", {{"path", ArgType::Text}}, Runs::Sync},
      {"get_most_recent_file", {}, Runs::Sync},
      {"approve_close", {}, Runs::Sync},
      {"approve_quit", {}, Runs::Sync},
      {"get_preferences", {}, Runs::Sync},
      {"set_menu_bar_icon", {{"enabled", ArgType::Boolean}}, Runs::Sync},
      {"set_launch_at_login", {{"enabled", ArgType::Boolean}}, Runs::Sync},
      {"open_logs_folder", {}, Runs::Sync},
      {"set_show_title", {{"name", ArgType::Text}, {"unsaved", ArgType::Boolean}}, Runs::Sync},
  };
  return table;
}

namespace {

const CommandSpec* find_entry(const std::string& name) {
  for (const auto& entry : command_table())
    if (entry.name == name) return &entry;
  return nullptr;
}

const char* type_word(ArgType type) { return type == ArgType::Text ? "a text" : "a boolean"; }

bool has_type(const Json& value, ArgType type) {
  return type == ArgType::Text ? value.is_string() : value.is_boolean();
}

// An exception must not escape a body: it would skip the reply and leave the caller waiting. The
// reply itself is called outside this guard.
CommandResult run_guarded(const CommandBody& body, const AppHandle& app, const Json& args) {
  try {
    return body(app, args);
  } catch (const std::exception& e) {
    return fail(std::string("The command failed unexpectedly: ") + e.what());
  } catch (...) {
    return fail("The command failed unexpectedly.");
  }
}

}  // namespace

Status Dispatcher::add(const std::string& name, CommandBody body) {
  if (!find_entry(name)) return fail("unknown command " + name);
  // Adding the same name again replaces the earlier body.
  bodies_[name] = std::move(body);
  return success();
}

Status Dispatcher::validate(const std::string& name, const Json& args) const {
  const CommandSpec* entry = find_entry(name);
  // A name in the table that has no body yet is refused with the same text as an unknown name.
  if (!entry || !bodies_.count(name)) return fail("unknown command " + name);
  // Null counts as no arguments, which is enough for a command whose table entry lists none.
  if (!args.is_null() && !args.is_object())
    return fail("invalid args for command " + name + ": the arguments must be an object");
  // The first bad argument ends the check. For set_menu_bar_icon, {"enabled": "yes"} gives
  // "expected a boolean", and null gives the missing key message. Keys outside the table are
  // ignored.
  for (const auto& arg : entry->args) {
    if (!args.is_object() || !args.contains(arg.name))
      return fail("invalid args `" + arg.name + "` for command `" + name + "`: command " + name +
                  " missing required key " + arg.name);
    if (!has_type(args.at(arg.name), arg.type))
      return fail("invalid args `" + arg.name + "` for command `" + name + "`: expected " +
                  type_word(arg.type));
  }
  return success();
}

void Dispatcher::dispatch(const AppHandle& app, const std::string& name, const Json& args, Reply reply) const {
  if (auto refused = validate(name, args); !refused) {
    reply(fail(refused.error()));
    return;
  }
  const CommandBody& body = bodies_.at(name);
  // Bodies get an object even when the call passed null.
  const Json given = args.is_null() ? Json::object() : args;
  if (find_entry(name)->runs == Runs::Sync) {
    reply(run_guarded(body, app, given));
    return;
  }
  // The body, handle and arguments are captured by copy, because the caller's references may be
  // gone when the worker runs.
  app.spawn_blocking([body, app, given, reply = std::move(reply)] { reply(run_guarded(body, app, given)); });
}

}  // namespace orvanta::app
