// Records per second through the Shell's logger: each record is opened, appended and closed under the
// process mutex and the logs-folder flock. Runs the writers as child processes of this same program
// (one, then two at once on one folder) and prints a table; then pairs one logger process against a
// plain C loop that makes the same system calls per record (lock file open and flock, stat, open,
// write, close, unlock), over interleaved runs, and prints both and their ratio.
// Usage: bench_logging [records per writer]
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/own_executable.h"
#include "host/host.h"
#include "logging/log.h"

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

// The baseline: what any logger appending whole lines to a shared, locked file must do per record,
// with the record formatted by snprintf into a stack buffer.
int run_c_writer(const char* logs_dir, long count, long long start_at_ms) {
  char lock_path[4096];
  char log_path[4096];
  std::snprintf(lock_path, sizeof lock_path, "%s/orvanta.lock", logs_dir);
  std::snprintf(log_path, sizeof log_path, "%s/orvanta.log", logs_dir);
  if (::mkdir(logs_dir, 0700) != 0 && errno != EEXIST) return 1;
  std::this_thread::sleep_until(Clock::time_point(std::chrono::milliseconds(start_at_ms)));
  char padding[301];
  std::memset(padding, 'p', 300);
  padding[300] = 0;
  char line[1024];
  for (long i = 0; i < count; ++i) {
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              Clock::now().time_since_epoch())
                              .count();
    const int n = std::snprintf(line, sizeof line,
                                "{\"level\":\"INFO\",\"message\":\"record %ld %s\",\"source\":\"host\","
                                "\"timestampMs\":%lld}\n",
                                i, padding, now);
    const int lock = ::open(lock_path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) return 1;
    struct stat info {};
    if (::stat(log_path, &info) != 0 && errno != ENOENT) return 1;
    if (info.st_size + n > 1'048'576) {
      char old_path[4096];
      std::snprintf(old_path, sizeof old_path, "%s/orvanta.1.log", logs_dir);
      ::rename(log_path, old_path);
    }
    const int fd = ::open(log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, line, static_cast<std::size_t>(n)) != n || ::close(fd) != 0) return 1;
    ::flock(lock, LOCK_UN);
    ::close(lock);
  }
  return 0;
}

// Seconds from the common start until every writer has ended; negative when one failed.
double run_writers(const std::string& self, const fs::path& logs, int writers, long count,
                   const char* mode = "--writer") {
  const auto start = Clock::now() + std::chrono::milliseconds(300);
  const std::string start_ms =
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count());
  std::vector<pid_t> pids;
  for (int w = 0; w < writers; ++w) {
    std::vector<std::string> args = {self, mode, logs.string(), std::to_string(count), start_ms};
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
  if (argc == 5 && std::string(argv[1]) == "--c-writer")
    return run_c_writer(argv[2], std::stol(argv[3]), std::stoll(argv[4]));

  const long count = argc > 1 ? std::stol(argv[1]) : 20000;
  auto self_path = orvanta::own_executable();
  if (!self_path) {
    std::fprintf(stderr, "%s\n", self_path.error().c_str());
    return 1;
  }
  const std::string self = self_path->string();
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

  // Interleaved pairs, so a busy machine slows both sides alike.
  constexpr int kPairs = 5;
  std::vector<double> orvanta_rates;
  std::vector<double> baseline_rates;
  for (int pair = 0; pair < kPairs && status == 0; ++pair) {
    const fs::path ours = fs::path(scratch) / ("pair-orvanta-" + std::to_string(pair));
    const fs::path plain = fs::path(scratch) / ("pair-baseline-" + std::to_string(pair));
    const double ours_s = run_writers(self, ours, 1, count);
    const double plain_s = run_writers(self, plain, 1, count, "--c-writer");
    if (ours_s <= 0 || plain_s <= 0) {
      std::fprintf(stderr, "a writer failed in pair %d\n", pair + 1);
      status = 1;
      break;
    }
    orvanta_rates.push_back(count / ours_s);
    baseline_rates.push_back(count / plain_s);
  }
  if (status == 0) {
    auto min_and_median = [](std::vector<double> rates) {
      std::sort(rates.begin(), rates.end());
      return std::pair{rates.front(), rates[rates.size() / 2]};
    };
    const auto [ours_min, ours_median] = min_and_median(orvanta_rates);
    const auto [plain_min, plain_median] = min_and_median(baseline_rates);
    std::printf("\n| one process, %d pairs | records/s min | records/s median |\n", kPairs);
    std::printf("|----------------------|--------------:|-----------------:|\n");
    std::printf("| Orvanta logger        | %13.0f | %16.0f |\n", ours_min, ours_median);
    std::printf("| plain C loop          | %13.0f | %16.0f |\n", plain_min, plain_median);
    std::printf("| ratio (Orvanta/C)     | %13.2f | %16.2f |\n", ours_min / plain_min, ours_median / plain_median);
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return status;
}
