// Records per second through the Shell's logger: each record is opened, appended and closed under the
// process mutex and the logs-folder flock. Runs the writers as child processes of this same program
// (one, then two at once on one folder) and prints a table.
// Usage: bench_logging [records per writer]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "logging/log.h"
#include "util/paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// The logger needs a host only to report failures; a failure here ends the run instead.
class QuietHost : public orvanta::host::Host {
 public:
  QuietHost() : Host(orvanta::Timings::standard(), 1, 1) {}
  orvanta::Status emit(const std::string& event, const orvanta::host::Json&) override {
    std::fprintf(stderr, "logging failed (%s)\n", event.c_str());
    std::_Exit(3);
  }
  orvanta::host::Window* window(const std::string&) override { return nullptr; }
  void run_on_main_thread(std::function<void()> job) override { job(); }
  void run_on_main_thread_and_wait(std::function<void()> job) override { job(); }
  void request_exit(int) override {}
  bool page_can_answer() const override { return false; }
  orvanta::Status set_app_menu(const orvanta::host::Menu&) override { return orvanta::success(); }
  void on_menu_event(std::function<void(const std::string&)>) override {}
  orvanta::host::Tray& tray() override { std::abort(); }
  orvanta::host::Dialogs& dialogs() override { std::abort(); }
  orvanta::host::Opener& opener() override { std::abort(); }
  orvanta::host::LoginItems& login_items() override { std::abort(); }
};

int run_writer(const char* logs_dir, long count, long long start_at_ms) {
  orvanta::host::AppHandle app(std::make_shared<QuietHost>());
  if (auto ready = orvanta::logging::initialize(app, logs_dir); !ready) {
    std::fprintf(stderr, "%s\n", ready.error().c_str());
    return 1;
  }
  std::this_thread::sleep_until(Clock::time_point(std::chrono::milliseconds(start_at_ms)));
  const std::string padding(300, 'p');
  for (long i = 0; i < count; ++i)
    orvanta::logging::log(orvanta::logging::Level::Info, "host", "record " + std::to_string(i) + " " + padding);
  return 0;
}

// Seconds from the common start until every writer has ended; negative when one failed.
double run_writers(const std::string& self, const fs::path& logs, int writers, long count) {
  const auto start = Clock::now() + std::chrono::milliseconds(300);
  const std::string start_ms =
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count());
  std::vector<pid_t> pids;
  for (int w = 0; w < writers; ++w) {
    std::vector<std::string> args = {self, "--writer", logs.string(), std::to_string(count), start_ms};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    pids.push_back(pid);
  }
  bool ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  return ok ? elapsed.count() : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--writer") return run_writer(argv[2], std::stol(argv[3]), std::stoll(argv[4]));

  const long count = argc > 1 ? std::stol(argv[1]) : 20000;
  auto dir = orvanta::executable_dir();
  if (!dir) {
    std::fprintf(stderr, "%s\n", dir.error().c_str());
    return 1;
  }
  const std::string self = (*dir / "bench_logging").string();
  std::string scratch = (fs::temp_directory_path() / "orvanta-bench-logging-XXXXXX").string();
  if (!::mkdtemp(scratch.data())) return 1;

  std::printf("| processes | records | seconds | records/s |\n");
  std::printf("|----------:|--------:|--------:|----------:|\n");
  int status = 0;
  for (int writers : {1, 2}) {
    const fs::path logs = fs::path(scratch) / ("writers-" + std::to_string(writers));
    const double seconds = run_writers(self, logs, writers, count);
    if (seconds <= 0) {
      std::fprintf(stderr, "a writer failed with %d process(es)\n", writers);
      status = 1;
      continue;
    }
    const long records = count * writers;
    std::printf("| %9d | %7ld | %7.3f | %9.0f |\n", writers, records, seconds, records / seconds);
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return status;
}
