// Start-up as the Shell runs it, with the production port taken: the launch fails, start-up does not.
// Its own executable, since start-up installs the process's one logger.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/startup.h"
#include "fake_host.h"
#include "service/daemon_state.h"
#include "temp_dir.h"

namespace orvanta::service {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Record {
  std::string level, source, message;
  bool operator==(const Record&) const = default;
};

std::vector<Record> records(const fs::path& log) {
  std::vector<Record> out;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const json r = json::parse(line, nullptr, false);
    if (r.is_object()) out.push_back({r.value("level", ""), r.value("source", ""), r.value("message", "")});
  }
  return out;
}

bool contains(const std::vector<Record>& all, const Record& wanted) {
  return std::find(all.begin(), all.end(), wanted) != all.end();
}

TEST(StartUpLaunch, ATakenPortOnlyMarksTheServiceStopped) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kServicePort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A listener of some other program on 8090 takes the port just as well as ours.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    ASSERT_EQ(::listen(listener, 1), 0);
  } else {
    ASSERT_EQ(errno, EADDRINUSE);
  }

  testing::TempDir home("orvanta-startup");
  Timings timings;
  // Long enough that no recovery attempt runs while the test looks.
  timings.recovery_delays[0] = std::chrono::seconds(60);
  auto host = std::make_shared<testing::FakeHost>(timings);
  host::AppHandle app(host);
  const std::map<std::string, std::string> env = {{"HOME", home.path().string()},
                                                  {"XDG_DATA_HOME", (home / "data").string()}};
  Status started = app::run_startup(app, env);
  ASSERT_TRUE(started) << started.error();

  const std::string taken =
      "Orvanta cannot start its background service because port 8090 is already in use. Quit "
      "the other app or stop an old orvanta-daemon in Activity Monitor, then restart Orvanta.";
  auto state = app.state<DaemonState>();
  ASSERT_TRUE(state);
  {
    auto status = state->status.lock();
    ASSERT_TRUE(status);
    EXPECT_EQ(**status, DaemonStatus::stopped(taken));
  }
  EXPECT_EQ(state->generation, 0u) << "nothing was started";

  const fs::path log = home / "data" / "app.orvanta.Orvanta" / "logs" / "orvanta.log";
  // The supervisor has taken over: it schedules its first attempt.
  const Record scheduled{"WARN", "daemon", "Automatic recovery attempt 1 in 60 seconds."};
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !contains(records(log), scheduled) && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto written = records(log);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front(), (Record{"INFO", "host", "Orvanta 1.0.11 starting."})) << "the first line of the run";
  EXPECT_TRUE(contains(written, {"ERROR", "daemon", taken}));
  EXPECT_TRUE(contains(written, scheduled));
  EXPECT_TRUE(host->events_named("daemon-error").empty()) << "a launch failure is no unexpected end";

  state->begin_quitting();
  ::close(listener);
  // The threads notice quitting at once; give them the moment before the folders go.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace orvanta::service
