/*
 * Runs the service as a child process with its standard streams on pipes and keeps what it prints,
 * line by line, for tests to read. The constructor settles paths and port, spawn launches one run
 * with two reader threads, and start calls spawn and waits for the ready line, trying again when a
 * port was lost. The readers share the line lists and the ready flag with the caller under mutex_,
 * while pid_, exit_ and stdin_fd_ have no lock and belong to the calling thread. A child's end is
 * noticed only by running, which fills the exit_ that the other methods consult.
 */
#include "daemon_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace orvanta::testing {
namespace fs = std::filesystem;

DaemonProcess::DaemonProcess(DaemonOptions options) : options_(std::move(options)) {
  if (options_.executable.empty()) options_.executable = fs::path(ORVANTA_BIN_DIR) / "orvanta-daemon";
  if (options_.data_dir.empty() || options_.settings_path.empty()) {
    // The temporary folder is made only when a path was left open, and it lives as long as this
    // object, so restarts find the same data.
    temp_.emplace();
    if (options_.data_dir.empty()) options_.data_dir = temp_->path() / "presets";
    if (options_.settings_path.empty()) options_.settings_path = temp_->path() / "settings.json";
  }
  if (options_.port == 0) {
    options_.port = free_loopback_port();
    port_chosen_here_ = true;
  }
}

DaemonProcess::~DaemonProcess() {
  if (pid_ > 0 && !exit_) {
    ::kill(pid_, SIGKILL);
    // The child has to be gone before the readers are joined: they stop only when the write ends
    // of their pipes close.
    wait_exit(std::chrono::seconds(5));
  }
  if (stdin_fd_ >= 0) ::close(stdin_fd_);
  reap_readers();
}

void DaemonProcess::reap_readers() {
  // A thread is joinable only once between its start and its join, so calling this before the
  // first spawn or twice in a row does nothing.
  if (out_reader_.joinable()) out_reader_.join();
  if (err_reader_.joinable()) err_reader_.join();
}

void DaemonProcess::spawn() {
  // A restart on the same data: forget the previous run's process but keep its folders.
  if (pid_ > 0 && !exit_) throw std::runtime_error("daemon already running");
  if (stdin_fd_ >= 0) ::close(stdin_fd_);
  // The old readers must finish before the lists are cleared, or late lines of the previous run
  // would turn up in the new one. Assigning to a thread still joinable would also end the test
  // program.
  reap_readers();
  exit_.reset();
  {
    std::lock_guard lock(mutex_);
    out_lines_.clear();
    err_lines_.clear();
    ready_ = false;
  }
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec leaves the child only the copies made by dup2 below. If it inherited the write
  // end of its own stdin pipe, close_stdin could never give it an end of file.
  if (::pipe2(in_pipe, O_CLOEXEC) || ::pipe2(out_pipe, O_CLOEXEC) || ::pipe2(err_pipe, O_CLOEXEC)) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string kv(*e);
    const auto eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  // These are dropped so that settings in the environment running the tests cannot change the
  // service under test.
  for (const char* name : {"ORVANTA_HOST", "ORVANTA_ALLOWED_ORIGINS", "ORVANTA_COMPANION_LAN_PORT", "ORVANTA_COMPANION_LAN_BIND"}) env.erase(name);
  env["ORVANTA_DATA_DIR"] = options_.data_dir.string();
  env["ORVANTA_SETTINGS_PATH"] = options_.settings_path.string();
  env["ORVANTA_PORT"] = std::to_string(options_.port);
  env["ORVANTA_EXIT_ON_STDIN_CLOSE"] = options_.exit_on_stdin_close ? "1" : "0";
  if (options_.host) env["ORVANTA_HOST"] = *options_.host;
  // Should a test turn Companion LAN access on, it opens no port to the network.
  env["ORVANTA_COMPANION_LAN_BIND"] = "127.0.0.1";
  // Applied last, so a test can override any variable set above, the port and the bind address
  // included.
  for (const auto& [k, v] : options_.extra_env) env[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // The pointers are taken only after env_strings is complete, since a growing vector moves its
  // strings.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string exe = options_.executable.string();
  char* argv[] = {exe.data(), nullptr};

  const int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (rc != 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    // posix_spawn returns the error number itself, so rc is used rather than errno.
    throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(rc));
  }
  stdin_fd_ = in_pipe[1];
  auto reader = [this](int fd, bool is_out) {
    std::string pending;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof(buf));
      // Zero means that the last write end is closed, which is why the parent gave up its own
      // copies right after the spawn.
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
      size_t nl;
      // A read can stop anywhere: "ORVANTA_DAEMON_RE" stays pending until "ADY" and the line break
      // arrive, and only then is the line compared and stored.
      while ((nl = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        std::lock_guard lock(mutex_);
        if (is_out && line == "ORVANTA_DAEMON_READY") ready_ = true;
        (is_out ? out_lines_ : err_lines_).push_back(std::move(line));
      }
    }
    // Output that ends without a line break is still kept as a last line.
    if (!pending.empty()) {
      std::lock_guard lock(mutex_);
      (is_out ? out_lines_ : err_lines_).push_back(pending);
    }
    ::close(fd);
  };
  out_reader_ = std::thread(reader, out_pipe[0], true);
  err_reader_ = std::thread(reader, err_pipe[0], false);
}

bool DaemonProcess::start() {
  constexpr int kAttempts = 5;
  for (int attempt = 1;; ++attempt) {
    spawn();
    const auto deadline = std::chrono::steady_clock::now() + options_.ready_timeout;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(mutex_);
        if (ready_) return true;
      }
      ended = !running();
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // On a time-out the child is left running, and the caller or the destructor has to end it.
    if (!ended) return false;
    // Joining the readers ensures that all of stderr has been collected before it is searched.
    reap_readers();
    // Tests run side by side, and their outgoing connections draw from the same port range.
    const bool port_taken = stderr_text().find("is already in use") != std::string::npos;
    // A port given by the test is never swapped. With five attempts, the first four may move to a
    // fresh port and the fifth gives up.
    if (!port_chosen_here_ || !port_taken || attempt == kAttempts) return false;
    options_.port = free_loopback_port();
  }
}

void DaemonProcess::write_stdin(const std::string& text) {
  if (stdin_fd_ < 0) return;
  const ssize_t n = ::write(stdin_fd_, text.data(), text.size());
  (void)n;
}

void DaemonProcess::close_stdin() {
  if (stdin_fd_ >= 0) ::close(stdin_fd_);
  stdin_fd_ = -1;
}

void DaemonProcess::send_signal(int sig) {
  // Once the exit has been collected the system may give the number to another process, so nothing
  // is sent then.
  if (pid_ > 0 && !exit_) ::kill(pid_, sig);
}

bool DaemonProcess::running() {
  if (pid_ <= 0 || exit_) return false;
  int status = 0;
  // WNOHANG gives 0 while the child lives. The status can be collected only once, so it is kept in
  // exit_ for later calls.
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    exit_ = WIFEXITED(status) ? ExitStatus{true, WEXITSTATUS(status)} : ExitStatus{false, WTERMSIG(status)};
    return false;
  }
  return true;
}

std::optional<ExitStatus> DaemonProcess::wait_exit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    // The state is checked before the clock, so a zero time-out still reports a child that has
    // already ended.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // After the join the line lists are complete, so a test can read them as soon as this returns.
  if (exit_) reap_readers();
  return exit_;
}

std::vector<std::string> DaemonProcess::stdout_lines() const {
  std::lock_guard lock(mutex_);
  return out_lines_;
}

std::vector<std::string> DaemonProcess::stderr_lines() const {
  std::lock_guard lock(mutex_);
  return err_lines_;
}

std::string DaemonProcess::stderr_text() const {
  std::string all;
  for (const auto& l : stderr_lines()) all += l + "\n";
  return all;
}

}  // namespace orvanta::testing
