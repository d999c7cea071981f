#pragma once
// Child processes with piped standard streams: the Shell's background service runs through this.
// Output arrives as raw lines in arrival order, followed by exactly one Terminated event; the process
// is always reaped, so no zombie outlives its events or its handle.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace orvanta::host {

struct ProcessEvent {
  enum class Kind { Stdout,
                    Stderr,
                    Error,
                    Terminated };
  Kind kind;
  // Stdout/Stderr: one line as raw bytes, without its line feed. Error: the facility's description.
  std::string text;
  // Terminated: the exit code, or empty when a signal ended the process.
  std::optional<int> exit_code;
  // Terminated by a signal: its number, so the end can be told in words instead of as a missing code.
  std::optional<int> signal;
};

class ProcessEvents {
 public:
  virtual ~ProcessEvents() = default;
  // Blocks until the next event; empty once Terminated has been delivered.
  virtual std::optional<ProcessEvent> next() = 0;
};

class ChildProcess {
 public:
  // Releasing the handle closes the Shell's end of the process's standard input.
  virtual ~ChildProcess() = default;
  virtual int pid() const = 0;
  virtual Status write(std::string_view bytes) = 0;
  // SIGKILL; fails once the process has been reaped, so a reused pid is never hit.
  virtual Status kill() = 0;
};

struct Command {
  std::filesystem::path program;
  // Added to (or replacing entries of) the Shell's own environment.
  std::vector<std::pair<std::string, std::string>> extra_env;
};

// Fails with a text naming the program when it is missing or not executable.
Result<Command> prepare_command(const std::filesystem::path& program);

struct SpawnedProcess {
  std::unique_ptr<ChildProcess> handle;
  std::unique_ptr<ProcessEvents> events;
};

// No arguments, inherited working directory, stdin/stdout/stderr as pipes.
Result<SpawnedProcess> spawn_process(const Command& command);

// Whether a process with this id exists now (anyone's: a process we may not signal counts too).
bool process_exists(long pid);

}  // namespace orvanta::host
