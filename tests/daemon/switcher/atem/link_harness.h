#pragma once
// An AtemClient and a FakeSwitcherCore joined by an in-memory link on a simulated clock. Filters on
// the link drop or hold back datagrams, so loss and reordering are exact and repeatable.
#include <functional>

#include "fake_switcher_core.h"
#include "fixtures.h"
#include "switcher/atem/client.h"

namespace orvanta::daemon::atem::testing {

struct LinkHarness {
  explicit LinkHarness(const std::string& dump_name, SessionTimings timings = {})
      : client(timings, 7), fake(load_dump(dump_name)) {}

  TimePoint now = TimePoint{} + std::chrono::hours(1);
  AtemClient client;
  FakeSwitcherCore fake;
  // Return true to drop a datagram; count is how many datagrams went that way before it.
  std::function<bool(const Bytes&, int count)> drop_to_fake;
  std::function<bool(const Bytes&, int count)> drop_to_client;
  // Return true to hold a datagram to the client back until the next one has been delivered.
  std::function<bool(const Bytes&, int count)> swap_to_client;
  int to_fake_count = 0;
  int to_client_count = 0;
  std::vector<ClientNotice> notices;

  void pump() {
    std::optional<Bytes> held;
    for (int guard = 0; guard < 10000; ++guard) {
      auto up = client.take_outgoing();
      auto down = fake.take_outgoing();
      for (auto& n : client.take_notices()) notices.push_back(n);
      if (up.empty() && down.empty()) break;
      for (auto& d : up) {
        const int n = to_fake_count++;
        if (!(drop_to_fake && drop_to_fake(d, n))) fake.receive(d, now);
      }
      for (auto& d : down) {
        const int n = to_client_count++;
        if (drop_to_client && drop_to_client(d, n)) continue;
        if (!held && swap_to_client && swap_to_client(d, n)) {
          held = d;
          continue;
        }
        client.receive(d, now);
        if (held) {
          client.receive(*held, now);
          held.reset();
        }
      }
    }
    if (held) client.receive(*held, now);
    for (auto& n : client.take_notices()) notices.push_back(n);
  }

  void advance(std::chrono::milliseconds d, std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
    for (auto t = std::chrono::milliseconds(0); t < d; t += step) {
      now += step;
      client.tick(now);
      fake.tick(now);
      pump();
    }
  }

  bool connect() {
    client.start(now);
    pump();
    advance(std::chrono::milliseconds(200));
    return client.connected();
  }
};

}  // namespace orvanta::daemon::atem::testing
