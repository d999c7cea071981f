#pragma once
// Starts the real `orvanta` for process tests: offscreen, a temporary home, the DevTools port open.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace orvanta::smoke {

struct ExitStatus {
  bool exited = false;  // false: killed by a signal (or still running at the deadline)
  int code = -1;        // exit code, or the signal number
};

class ShellProcess {
 public:
  // `bin_dir` holds orvanta (and whatever service executable the test put beside it).
  ShellProcess(std::filesystem::path executable, std::filesystem::path home);
  ~ShellProcess();  // kills a process that is still running

  std::map<std::string, std::string> env;  // added to the test's own environment
  // Where the Shell runs, which is where its dialogs start from a bare file name; empty: the test's own.
  std::filesystem::path working_dir;
  int devtools_port = 0;

  bool start();
  void signal(int sig) const;
  std::optional<ExitStatus> wait(std::chrono::milliseconds timeout);
  std::string stdout_text() const;
  std::string stderr_text() const;
  pid_t pid() const { return pid_; }
  const std::filesystem::path& home() const { return home_; }
  std::filesystem::path data_dir() const { return home_ / ".local" / "share" / "app.orvanta.Orvanta"; }

 private:
  std::filesystem::path executable_;
  std::filesystem::path home_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// A fresh empty folder under the system's temp folder.
std::filesystem::path make_temp_dir(const std::string& prefix);

}  // namespace orvanta::smoke
