#pragma once
// Runs a program to its end for a process test, with its standard output and error captured together.
#include <map>
#include <string>
#include <vector>

namespace orvanta::smoke {

struct CommandResult {
  int code = -1;  // the exit code; -1 when it could not start or was killed by a signal
  std::string output;
};

// `env` is added to the test's own environment.
CommandResult run_command(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});

}  // namespace orvanta::smoke
