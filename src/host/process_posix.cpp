// Child processes on POSIX: posix_spawn with three pipes. The events stream reads stdout and stderr
// with poll() and reaps the process once both are closed; the handle writes stdin and kills.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "host/process.h"

// The Shell's own environment, which child_environment() copies and adjusts for the child.
extern char** environ;

namespace orvanta::host {

namespace {

std::string os_error(int error) { return std::strerror(error); }

// Shared by the handle and the events stream: the pid must never be signalled once it was reaped.
struct ProcessRecord {
  explicit ProcessRecord(pid_t p) : pid(p) {}
  const pid_t pid;
  std::mutex mutex;
  // Guarded by the mutex: reap() sets it in the same locked section that collects the process, and
  // kill() tests it before signalling.
  bool reaped = false;
};

// Waits for the end without reaping, then reaps under the record's lock, so kill() never races a
// reused pid.
struct Ending {
  std::optional<int> exit_code;
  std::optional<int> signal;
};

// Blocks until the process ends. The long wait happens without the lock, so kill() can still get
// in and end a running process; WNOWAIT leaves the ended process a zombie, which keeps its pid
// reserved until waitpid collects it under the lock.
Ending reap(ProcessRecord& record) {
  siginfo_t info{};
  while (::waitid(P_PID, record.pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> lock(record.mutex);
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(record.pid, &status, 0)) < 0 && errno == EINTR) {
  }
  record.reaped = true;
  // Both fields stay empty when the status could not be collected, for example because the process
  // was already reaped elsewhere. The record is marked as reaped even then, so kill() refuses from
  // here on.
  if (got != record.pid) return {};
  if (WIFEXITED(status)) return {WEXITSTATUS(status), std::nullopt};
  if (WIFSIGNALED(status)) return {std::nullopt, WTERMSIG(status)};
  return {};
}

// Setting the descriptor to -1 makes a second call harmless and marks the stream as closed for the
// code that tests it.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

class PosixChild : public ChildProcess {
 public:
  PosixChild(std::shared_ptr<ProcessRecord> record, int stdin_fd) : record_(std::move(record)), stdin_(stdin_fd) {}
  ~PosixChild() override { close_fd(stdin_); }

  int pid() const override { return record_->pid; }

  // Blocks while the pipe is full. Writers are serialised by a mutex of their own, so the bytes of
  // two calls never mix and a blocked write does not hold up kill(), which takes the record's
  // lock.
  Status write(std::string_view bytes) override {
    std::lock_guard<std::mutex> lock(write_mutex_);
    if (stdin_ < 0) return fail("standard input is closed");
    // A child that closed its stdin would raise SIGPIPE and end the Shell; hold it on this thread only.
    sigset_t pipe_only, previous;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
    std::optional<int> error;
    while (!bytes.empty()) {
      const ssize_t n = ::write(stdin_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        break;
      }
      // A pipe may accept only part of the bytes; the loop goes on with the rest. Empty input
      // writes nothing and succeeds.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // The failed write left a SIGPIPE pending, which would be delivered as soon as the mask is
    // restored. It is taken off here with a zero timeout, so there is no waiting. If the caller
    // already had SIGPIPE blocked, nothing would be delivered and the signal is left alone.
    if (error == EPIPE && !sigismember(&previous, SIGPIPE)) {
      const timespec zero{0, 0};
      while (::sigtimedwait(&pipe_only, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (error) return fail(os_error(*error) + " (os error " + std::to_string(*error) + ")");
    return success();
  }

  Status kill() override {
    // Holding the lock across the test and the signal keeps reap() from releasing the pid in
    // between.
    std::lock_guard<std::mutex> lock(record_->mutex);
    if (record_->reaped) return fail("the process has already ended");
    if (::kill(record_->pid, SIGKILL) != 0) return fail(os_error(errno));
    return success();
  }

 private:
  std::shared_ptr<ProcessRecord> record_;
  std::mutex write_mutex_;
  int stdin_;
};

class PosixEvents : public ProcessEvents {
 public:
  PosixEvents(std::shared_ptr<ProcessRecord> record, int out_fd, int err_fd)
      : record_(std::move(record)), fds_{out_fd, err_fd} {}

  ~PosixEvents() override {
    close_fd(fds_[0]);
    close_fd(fds_[1]);
    // The thread owns a share of the record, so the record outlives this object and the handle. A
    // separate thread is used because reap() blocks for as long as the process keeps running.
    if (!terminated_) {
      // Nobody will read the end any more; reap it anyway so it never lingers as a zombie.
      std::thread([record = record_] { reap(*record); }).detach();
    }
  }

  // Queued events go out first, so the last lines of both streams precede Terminated. The loop is
  // needed because one read may bring only part of a line and queue nothing.
  std::optional<ProcessEvent> next() override {
    while (pending_.empty()) {
      if (terminated_) return std::nullopt;
      if (fds_[0] < 0 && fds_[1] < 0) {
        // Set before the blocking reap, so the destructor does not start a second one. The next
        // call after Terminated finds the queue empty and returns nothing.
        terminated_ = true;
        const Ending ending = reap(*record_);
        pending_.push_back({ProcessEvent::Kind::Terminated, {}, ending.exit_code, ending.signal});
        break;
      }
      read_some();
    }
    ProcessEvent event = std::move(pending_.front());
    pending_.pop_front();
    return event;
  }

 private:
  // 1,048,576 bytes: text that reaches this length without a line feed is delivered as it stands,
  // so a child that never ends its line cannot grow the buffer without limit.
  static constexpr std::size_t kLongestLine = 1 << 20;

  void read_some() {
    pollfd polled[2];
    nfds_t count = 0;
    // Maps each polled entry back to its stream: once stdout is closed, entry 0 is stderr, index
    // 1.
    int which[2];
    for (int i = 0; i < 2; ++i) {
      if (fds_[i] < 0) continue;
      polled[count] = {fds_[i], POLLIN, 0};
      which[count++] = i;
    }
    if (::poll(polled, count, -1) < 0) {
      // An interrupted poll is simply tried again by next(). Any other failure closes both
      // streams, which leads next() to reap the process and deliver Terminated after the error.
      if (errno != EINTR) {
        pending_.push_back({ProcessEvent::Kind::Error, "poll failed: " + os_error(errno), {}, {}});
        close_fd(fds_[0]);
        close_fd(fds_[1]);
      }
      return;
    }
    // Any event leads to a read, not just POLLIN: a closed pipe may report POLLHUP alone, and only
    // the read that returns 0 closes the stream here.
    for (nfds_t k = 0; k < count; ++k)
      if (polled[k].revents != 0) read_from(which[k]);
  }

  void read_from(int i) {
    char chunk[65536];
    const ssize_t n = ::read(fds_[i], chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    const auto kind = i == 0 ? ProcessEvent::Kind::Stdout : ProcessEvent::Kind::Stderr;
    std::string& buffer = buffers_[i];
    if (n <= 0) {
      if (n < 0) pending_.push_back({ProcessEvent::Kind::Error, "read failed: " + os_error(errno), {}, {}});
      // Text after the last line feed is still delivered as a line when the stream ends.
      if (!buffer.empty()) pending_.push_back({kind, std::move(buffer), {}, {}});
      buffer.clear();
      close_fd(fds_[i]);
      return;
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
    std::size_t start = 0;
    // With "ab\ncd" in the buffer this queues "ab" and leaves "cd" to be joined with the next
    // chunk. An empty line gives an event with empty text.
    for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1)
      pending_.push_back({kind, buffer.substr(start, end - start), {}, {}});
    buffer.erase(0, start);
    if (buffer.size() >= kLongestLine) {
      pending_.push_back({kind, std::move(buffer), {}, {}});
      buffer.clear();
    }
  }

  std::shared_ptr<ProcessRecord> record_;
  int fds_[2];
  std::string buffers_[2];
  std::deque<ProcessEvent> pending_;
  bool terminated_ = false;
};

// Closes whatever ends it still holds, so each early return in spawn_process() releases all its
// descriptors. An end that is handed on must be replaced by -1 first.
struct Pipe {
  int read = -1, write = -1;
  ~Pipe() {
    close_fd(read);
    close_fd(write);
  }
  Status open() {
    int fds[2];
    // O_CLOEXEC keeps the original descriptors out of the child. If it inherited the write end of
    // its own stdin, it would never see the end of its input.
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail("Could not create a pipe: " + os_error(errno));
    read = fds[0];
    write = fds[1];
    return success();
  }
};

// With "PATH=/bin" inherited and PATH set to "/opt" in extra_env, the inherited entry is dropped
// and "PATH=/opt" is appended, so the child does not get two values for that name.
std::vector<std::string> child_environment(const Command& command) {
  std::vector<std::string> entries;
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [key, value] : command.extra_env) replaced = replaced || key == name;
    if (!replaced) entries.push_back(std::move(entry));
  }
  for (const auto& [key, value] : command.extra_env) entries.push_back(key + "=" + value);
  return entries;
}

}  // namespace

Result<Command> prepare_command(const std::filesystem::path& program) {
  if (::access(program.c_str(), F_OK) != 0) return fail("Could not find " + program.string() + ": " + os_error(errno));
  std::error_code ec;
  // Tested before X_OK, because on a directory that permission means search and would pass.
  if (std::filesystem::is_directory(program, ec)) return fail("Could not run " + program.string() + ": " + os_error(EISDIR));
  if (::access(program.c_str(), X_OK) != 0) return fail("Could not run " + program.string() + ": " + os_error(errno));
  return Command{program, {}};
}

Result<SpawnedProcess> spawn_process(const Command& command) {
  Pipe in, out, err;
  for (Pipe* p : {&in, &out, &err})
    if (auto opened = p->open(); !opened) return fail(opened.error());

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not carry close-on-exec, so these three survive into the child.
  posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  // Libraries in the Shell (the web engine's IPC sockets, its profile files) leave descriptors open
  // across exec; the child gets its three streams and nothing else, so it keeps none of them alive.
  short close_others = 0;
#if defined(__APPLE__)
  close_others = POSIX_SPAWN_CLOEXEC_DEFAULT;
#else
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

  // The child starts with default signal handling and nothing blocked, whatever this thread holds.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so SIGPIPE is reset by name.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | close_others);

  std::vector<std::string> env = child_environment(command);
  // These pointers refer to the strings in `env`, which must stay unchanged until posix_spawn
  // returns.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = command.program.string();
  char* argv[] = {program.data(), nullptr};

  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself instead of setting errno.
  if (spawned != 0) return fail(os_error(spawned) + " (os error " + std::to_string(spawned) + ")");

  auto record = std::make_shared<ProcessRecord>(pid);
  // The exchanges move the Shell's ends out of the pipes, whose destructors then close only the
  // child's ends. An open write end of stdout or stderr left here would keep the events stream
  // from ever seeing the end of output.
  SpawnedProcess result{std::make_unique<PosixChild>(record, std::exchange(in.write, -1)),
                        std::make_unique<PosixEvents>(record, std::exchange(out.read, -1), std::exchange(err.read, -1))};
  return result;
}

bool process_exists(long pid) {
  // kill() gives zero and negative ids a meaning of their own, such as a process group.
  if (pid <= 0) return false;
  // Signal 0 only tests for the process and sends nothing. EPERM means that it exists but belongs
  // to someone else.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace orvanta::host
