#pragma once
// The fake switcher on a real UDP socket on 127.0.0.1 (a free port), run by its own thread. Tests
// reach the protocol core under the lock with with_core().
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "fake_switcher_core.h"
#include "switcher/atem/udp_socket.h"

namespace orvanta::daemon::atem::testing {

class FakeSwitcher {
 public:
  explicit FakeSwitcher(const std::string& dump_name);
  ~FakeSwitcher();

  std::uint16_t port() const { return port_; }

  template <class F>
  auto with_core(F&& f) {
    std::lock_guard lock(mutex_);
    return f(core_);
  }
  // Return true to drop; n counts the datagrams that went that way before.
  void set_drop_outgoing(std::function<bool(const Bytes&, int n)> f);
  void set_drop_incoming(std::function<bool(const Bytes&, int n)> f);
  // Return true to send a datagram only after the one that follows it.
  void set_hold_outgoing(std::function<bool(const Bytes&, int n)> f);
  // The client's source port of each connection request, in order (repeats of one request included).
  std::vector<std::uint16_t> hello_ports();

 private:
  void run();

  UdpSocket socket_;
  std::uint16_t port_ = 0;
  WakePipe wake_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  FakeSwitcherCore core_;
  std::function<bool(const Bytes&, int)> drop_outgoing_;
  std::function<bool(const Bytes&, int)> drop_incoming_;
  std::function<bool(const Bytes&, int)> hold_outgoing_;
  std::optional<Bytes> held_;
  int outgoing_count_ = 0;
  int incoming_count_ = 0;
  std::uint32_t client_address_ = 0;
  std::uint16_t client_port_ = 0;
  std::vector<std::uint16_t> hello_ports_;
  std::thread thread_;
};

// Polls pred every few milliseconds until it holds or the time is up.
bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace orvanta::daemon::atem::testing
