/*
 * Runs a switcher core behind a real loopback UDP socket on its own thread, so a client can be
 * tested over actual datagrams. Each pass feeds received datagrams to the core, ticks it and sends
 * what it produced, with test hooks able to drop or reorder traffic. The hooks run on that thread
 * with the mutex held.
 */
#include "fake_switcher.h"

#include <arpa/inet.h>
#include <poll.h>

#include <stdexcept>

#include "fixtures.h"

namespace orvanta::daemon::atem::testing {

namespace {
UdpSocket bound_or_throw() {
  auto s = UdpSocket::bind_loopback();
  if (!s) throw std::runtime_error(s.error());
  return std::move(*s);
}
}  // namespace

FakeSwitcher::FakeSwitcher(const std::string& dump_name)
    : socket_(bound_or_throw()), port_(socket_.local_port()), core_(load_dump(dump_name)), thread_([this] { run(); }) {}

// The flag is set before the wake-up, so the loop sees it when poll returns and the join can
// finish.
FakeSwitcher::~FakeSwitcher() {
  stopping_ = true;
  wake_.wake();
  thread_.join();
}

void FakeSwitcher::set_drop_outgoing(std::function<bool(const Bytes&, int)> f) {
  std::lock_guard lock(mutex_);
  drop_outgoing_ = std::move(f);
}

void FakeSwitcher::set_drop_incoming(std::function<bool(const Bytes&, int)> f) {
  std::lock_guard lock(mutex_);
  drop_incoming_ = std::move(f);
}

void FakeSwitcher::set_hold_outgoing(std::function<bool(const Bytes&, int)> f) {
  std::lock_guard lock(mutex_);
  hold_outgoing_ = std::move(f);
}

std::vector<std::uint16_t> FakeSwitcher::hello_ports() {
  std::lock_guard lock(mutex_);
  return hello_ports_;
}

void FakeSwitcher::run() {
  while (!stopping_) {
    pollfd fds[2] = {{socket_.fd(), POLLIN, 0}, {wake_.read_fd(), POLLIN, 0}};
    // The 1 ms timeout keeps the core's timers running when no traffic arrives.
    poll(fds, 2, 1);
    if (fds[1].revents) wake_.drain();
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    while (auto from = socket_.receive_from()) {
      client_address_ = from->address;
      client_port_ = from->port;
      // Hello ports are noted before the drop hook, so hellos the core never sees are listed too.
      if (const auto p = parse_packet(from->datagram);
          p && p->header.has(flags::kHello) && !p->payload.empty() && p->payload[0] == 0x01)
        hello_ports_.push_back(ntohs(from->port));
      const int n = incoming_count_++;
      if (drop_incoming_ && drop_incoming_(from->datagram, n)) continue;
      core_.receive(from->datagram, now);
    }
    core_.tick(now);
    for (const auto& d : core_.take_outgoing()) {
      const int n = outgoing_count_++;
      if (drop_outgoing_ && drop_outgoing_(d, n)) continue;
      if (client_port_ == 0) continue;
      // A held datagram goes out right after the next one sent, which swaps the two; only one is
      // held at a time.
      if (!held_ && hold_outgoing_ && hold_outgoing_(d, n)) {
        held_ = d;
        continue;
      }
      socket_.send_to(d, client_address_, client_port_);
      if (held_) socket_.send_to(*std::exchange(held_, std::nullopt), client_address_, client_port_);
    }
  }
}

bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last check covers a condition that came true during the final sleep.
  return pred();
}

}  // namespace orvanta::daemon::atem::testing
