// A process that logs through the real facade into a shared logs folder, for the tests (and the
// benchmark) that run several writers at once.
// Usage: logging_writer <logs dir> <writer name> <record count> <start at, epoch ms>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "fake_host.h"
#include "logging/log.h"

int main(int argc, char** argv) {
  using namespace orvanta;
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <logs dir> <writer name> <record count> <start at ms>\n", argv[0]);
    return 64;
  }
  const std::string name = argv[2];
  const long count = std::stol(argv[3]);
  const auto start_at = std::chrono::system_clock::time_point(std::chrono::milliseconds(std::stoll(argv[4])));

  auto host = std::make_shared<testing::FakeHost>();
  host::AppHandle app(host);
  if (auto ready = logging::initialize(app, argv[1]); !ready) {
    std::fprintf(stderr, "%s\n", ready.error().c_str());
    return 1;
  }
  // Both writers begin together so their records really contend for the folder lock.
  std::this_thread::sleep_until(start_at);
  const std::string padding(300, name.empty() ? '-' : name[0]);
  for (long i = 0; i < count; ++i)
    logging::log(logging::Level::Info, "host", name + " " + std::to_string(i) + " " + padding);
  return host->events().empty() ? 0 : 2;
}
