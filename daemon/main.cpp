// orvanta-daemon: the background service. No arguments; everything comes from the environment.
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/allocator_bounds.h"
#include "app/config.h"
#include "app/service.h"
#include "app/stop_signal.h"
#include "http/http_listener.h"
#include "store/temp_sweep.h"

namespace {

std::mutex g_output_mutex;

// One line per message: the Shell logs each line of standard output as information and each line of
// standard error as an error.
void write_line(std::FILE* stream, const std::string& message) {
  std::string line = message;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::lock_guard lock(g_output_mutex);
  std::fprintf(stream, "orvanta-daemon: %s\n", line.c_str());
  std::fflush(stream);
}

void report(const std::string& problem) { write_line(stderr, problem); }
void inform(const std::string& news) { write_line(stdout, news); }

}  // namespace

int main() {
  using namespace orvanta::daemon;
  bound_allocator_heaps();
  const auto started = std::filesystem::file_time_type::clock::now();
  if (sodium_init() < 0) {
    report("libsodium could not start.");
    return 1;
  }
  auto config = config_from_environment([](const char* name) { return std::getenv(name); });
  if (!config) {
    report(config.error());
    return 2;
  }
  StopSignal stop;
  watch_signals(stop);

  const auto swept = sweep_stale_temp_files(stored_files(*config), started);
  if (swept > 0) inform("Removed " + std::to_string(swept) + " temporary files left by an earlier run.");

  // Every open connection takes a descriptor; the default limit of some systems is a few hundred.
  http::raise_open_file_limit();
  Service service(*config, report);
  if (auto started = service.start(); !started) {
    report(started.error());
    std::_Exit(3);
  }
  {
    std::lock_guard lock(g_output_mutex);
    std::fputs("ORVANTA_DAEMON_READY\n", stdout);
    std::fflush(stdout);
  }
  inform("Listening on 127.0.0.1:" + std::to_string(config->port) + ".");
  watch_stdin(stop, config->exit_on_stdin_close);

  const std::string reason = stop.wait();
  inform("Stopping: " + reason + ".");
  // Everything is already on disk; a stop that hangs must not hold the process past its 3 s.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    report("Stop took too long; exiting now.");
    std::_Exit(0);
  }).detach();
  service.stop();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}
