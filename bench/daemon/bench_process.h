/*
 * Launches a helper program with its standard output on a pipe, polls a port until something
 * accepts connections there, and reads numbers about a running process. The caller owns the
 * Process object that spawn fills in, and its destructor stops the child and closes the pipe. A
 * successful spawn only means the program was launched, so wait_for_port is the separate check
 * that it is listening.
 */
#pragma once
// The processes a benchmark starts beside the service, and the figures /proc gives of a process.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "raw_connection.h"

extern char** environ;

namespace orvanta::bench {

// A child process, ended (SIGTERM, then reaped) with the object.
struct Process {
  pid_t pid = -1;
  int out = -1;
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() { end(); }
  void end() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
      // Forgetting the reaped pid lets end() run again from the destructor without signalling a
      // process that has since been given the same number.
      pid = -1;
    }
    if (out >= 0) ::close(out);
    out = -1;
  }
};

inline bool spawn(Process& p, const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> envp;
  // The pointers refer into env's strings, so they are taken only once env has stopped growing; a
  // later insertion could move the strings and leave them dangling.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  const int rc = ::posix_spawnp(&p.pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // The read end is handed over even when the launch failed, so end() closes it in either case.
  p.out = pipe_fds[0];
  return rc == 0;
}

inline bool wait_for_port(int port, std::chrono::seconds timeout) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (testing::RawConnection(port).connected()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// /proc/<pid>/status fields (Linux: "VmRSS" in KB, "Threads"); none elsewhere.
inline std::optional<long> proc_status(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // The colon keeps a field from matching a longer name; for "VmRSS:   1234 kB", strtol skips
    // the blanks and stops at the unit, giving 1234.
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return std::nullopt;
}

inline std::optional<std::string> find_on_path(const std::string& program) {
  namespace fs = std::filesystem;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/opt/homebrew/bin"}) {
    const fs::path candidate = fs::path(dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

}  // namespace orvanta::bench
