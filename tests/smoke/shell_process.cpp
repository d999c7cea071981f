#include "shell_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "free_port.h"

extern char** environ;

namespace orvanta::smoke {

namespace fs = std::filesystem;

fs::path make_temp_dir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return {};
  return fs::path(buffer.data());
}

ShellProcess::ShellProcess(fs::path executable, fs::path home)
    : executable_(std::move(executable)), home_(std::move(home)) {
  devtools_port = testing::free_loopback_port();
}

ShellProcess::~ShellProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool ShellProcess::start() {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) all[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  all.erase("XDG_DATA_HOME");
  all.erase("XDG_CONFIG_HOME");
  all["HOME"] = home_.string();
  all["QT_QPA_PLATFORM"] = "offscreen";
  all["QTWEBENGINE_REMOTE_DEBUGGING"] = "127.0.0.1:" + std::to_string(devtools_port);
  all["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu";
  // No Shell under test asks a real update host; a test that wants a feed points this at its own.
  all["ORVANTA_UPDATE_HOST"] = "";
  // The service the Shell starts keeps Companion LAN access, should a test turn it on, on loopback.
  all["ORVANTA_COMPANION_LAN_BIND"] = "127.0.0.1";
  for (const auto& [k, v] : env) all[k] = v;
  std::vector<std::string> entries;
  for (const auto& [k, v] : all) entries.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string out = (home_ / "shell.stdout").string();
  const std::string err = (home_ / "shell.stderr").string();
  std::string program = executable_.string();
  const std::string cwd = working_dir.string();
  char* argv[] = {program.data(), nullptr};
  const pid_t parent = ::getpid();
  // fork + exec rather than posix_spawn, for the parent-death signal: a test process that dies without
  // running its destructors (a crash, an abort) must not leave a Shell holding port 8090 for every
  // later test on the machine. Only async-signal-safe calls between fork and exec.
  pid_ = ::fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int in_fd = ::open("/dev/null", O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) ::_exit(127);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  return true;
}

void ShellProcess::signal(int sig) const {
  if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

std::optional<ExitStatus> ShellProcess::wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      if (WIFEXITED(status)) return ExitStatus{true, WEXITSTATUS(status)};
      return ExitStatus{false, WIFSIGNALED(status) ? WTERMSIG(status) : -1};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

static std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ShellProcess::stdout_text() const { return slurp(home_ / "shell.stdout"); }
std::string ShellProcess::stderr_text() const { return slurp(home_ / "shell.stderr"); }

}  // namespace orvanta::smoke
