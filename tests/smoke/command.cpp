/*
 * Runs a program in a forked child whose standard output and error share one pipe, then reads the
 * pipe to its end and collects the exit code. The argument and environment arrays are built before
 * the fork, so the child just moves descriptors and executes. They point into local strings, which
 * must stay unchanged until then.
 */
#include "command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace orvanta::smoke {

CommandResult run_command(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  CommandResult result;
  int fds[2];
  if (argv.empty() || ::pipe(fds) != 0) return result;
  std::vector<std::string> entries;
  // Skips inherited variables that `env` names, so each of those appears once, with the given
  // value.
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq && env.count(std::string(*e, static_cast<size_t>(eq - *e)))) continue;
    entries.emplace_back(*e);
  }
  for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& a : argv_copy) args.push_back(a.data());
  args.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return result;
  }
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execvpe(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  char buffer[4096];
  // Reading comes before waiting: a child with much output would otherwise block on a full pipe.
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      result.output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  return result;
}

}  // namespace orvanta::smoke
