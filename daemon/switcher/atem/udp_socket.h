#pragma once
// A non-blocking UDP socket connected to one peer (so the kernel passes on only that peer's
// datagrams), and a pipe that wakes a thread waiting in poll().
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"
#include "switcher/atem/wire.h"

namespace orvanta::daemon::atem {

class UdpSocket {
 public:
  // Resolves host (an IPv4 address or a name) and connects to host:port.
  static Result<UdpSocket> connect_to(const std::string& host, std::uint16_t port);
  // A new socket to this one's peer, without resolving its name again. While this one stays open the
  // new one cannot be given its port.
  Result<UdpSocket> reopen() const;
  // Bound to 127.0.0.1 on a free port, unconnected: for the switcher side in tests.
  static Result<UdpSocket> bind_loopback();

  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  ~UdpSocket();

  int fd() const { return fd_; }
  std::uint16_t local_port() const;

  // A datagram that cannot go is as good as lost on the way; the protocol resends.
  void send(ByteView datagram) const;
  // The next waiting datagram, or none.
  std::optional<Bytes> receive() const;

  // Unconnected sockets: with the sender's address, and back to it.
  struct From {
    Bytes datagram;
    std::uint32_t address = 0;  // network order
    std::uint16_t port = 0;     // network order
  };
  std::optional<From> receive_from() const;
  void send_to(ByteView datagram, std::uint32_t address, std::uint16_t port) const;

 private:
  explicit UdpSocket(int fd) : fd_(fd) {}
  int fd_ = -1;
};

class WakePipe {
 public:
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;
  int read_fd() const { return fds_[0]; }
  void wake() const;
  void drain() const;

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace orvanta::daemon::atem
