#pragma once
// The Editor's commands: their names, their argument tables and where each runs. Arguments are
// checked here, before any command runs, so a command body can read them without checking again.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "common/result.h"

namespace orvanta::app {

using host::AppHandle;
using host::Json;

enum class ArgType { Text,
                     Boolean };

struct ArgSpec {
  std::string name;
  ArgType type;
};

enum class Runs { Sync,
                  Async };

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  Runs runs;
};

// The complete command surface, in the order the Editor's contract lists it.
const std::vector<CommandSpec>& command_table();

using CommandResult = Result<Json>;
using CommandBody = std::function<CommandResult(const AppHandle&, const Json& args)>;
using Reply = std::function<void(CommandResult)>;

class Dispatcher {
 public:
  // Fails for a name outside the table (a programming error caught by tests).
  Status add(const std::string& name, CommandBody body);

  // Validates `name` and `args`, then runs the command: sync ones at once on the calling (main) thread,
  // async ones on the blocking pool. `reply` is called exactly once, from whichever thread finished.
  void dispatch(const AppHandle& app, const std::string& name, const Json& args, Reply reply) const;

  // The refusal `dispatch` would answer, or success when the call may run.
  Status validate(const std::string& name, const Json& args) const;

 private:
  std::map<std::string, CommandBody> bodies_;
};

}  // namespace orvanta::app
