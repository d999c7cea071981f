/*
 * Wraps IPv4 UDP sockets and a wake-up pipe in non-blocking descriptors that close with their
 * owner. connect_to and reopen give a socket tied to one peer, for send and receive; bind_loopback
 * gives one without a peer, for receive_from and send_to. Failures while opening come back as an
 * Error, while failed sends are dropped silently and reads give none. The pipe turns a wake call
 * into a readable byte, which drain clears.
 */
#include "switcher/atem/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orvanta::daemon::atem {
namespace {

// The length field has eleven bits, so it can state at most 2047; a datagram cut off at 2048 bytes
// can never match it.
constexpr std::size_t kReceiveBuffer = 2048;  // above any valid datagram: longer ones fail the length check

// Reads the current flags first so that setting O_NONBLOCK keeps the others.
void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

std::string errno_text() { return std::strerror(errno); }

}  // namespace

// The name lookup can block, and only the first address found is tried. Connecting a UDP socket
// sends nothing: it fixes the peer, so success does not show that the switcher is there.
Result<UdpSocket> UdpSocket::connect_to(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0 || !found)
    return Error{"cannot resolve \"" + host + "\": " + gai_strerror(rc)};
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) {
    freeaddrinfo(found);
    return Error{"cannot open a UDP socket: " + errno_text()};
  }
  // From here s owns the descriptor, so the error return below closes it too.
  UdpSocket s(fd);
  const int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  if (rc != 0) return Error{"cannot reach " + host + ": " + errno_text()};
  set_nonblocking(fd);
  return s;
}

// Takes the peer from the kernel, which avoids a second name lookup. This socket stays open
// meanwhile, so the new one gets a different source port, and goodbyes can still leave from the
// old one.
Result<UdpSocket> UdpSocket::reopen() const {
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  if (getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &len) != 0)
    return Error{"cannot tell where the socket was connected: " + errno_text()};
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return Error{"cannot open a UDP socket: " + errno_text()};
  UdpSocket s(fd);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), len) != 0) return Error{"cannot reconnect: " + errno_text()};
  set_nonblocking(fd);
  return s;
}

Result<UdpSocket> UdpSocket::bind_loopback() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return Error{"cannot open a UDP socket: " + errno_text()};
  UdpSocket s(fd);
  // The port stays 0, so the kernel picks a free one; local_port tells which.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return Error{"cannot bind: " + errno_text()};
  set_nonblocking(fd);
  return s;
}

// The source is left with -1, which the destructor skips, so one descriptor is never closed twice.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) close(fd_);
}

std::uint16_t UdpSocket::local_port() const {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

void UdpSocket::send(ByteView datagram) const { (void)::send(fd_, datagram.data(), datagram.size(), 0); }

// Gives one datagram per call, or none when nothing is waiting or the read fails. A zero-length
// datagram is a result too: an empty buffer, not none.
std::optional<Bytes> UdpSocket::receive() const {
  Bytes buffer(kReceiveBuffer);
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n >= 0) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    // A refused earlier send (nobody listening yet) surfaces here; the hello is simply repeated.
    if (errno == ECONNREFUSED || errno == EINTR) continue;
    return std::nullopt;
  }
}

std::optional<UdpSocket::From> UdpSocket::receive_from() const {
  From f;
  f.datagram.resize(kReceiveBuffer);
  sockaddr_in a{};
  socklen_t len = sizeof a;
  const ssize_t n = ::recvfrom(fd_, f.datagram.data(), f.datagram.size(), 0, reinterpret_cast<sockaddr*>(&a), &len);
  if (n < 0) return std::nullopt;
  f.datagram.resize(static_cast<std::size_t>(n));
  // Address and port stay in network byte order, ready to be handed to send_to unchanged;
  // local_port, by contrast, converts to host order.
  f.address = a.sin_addr.s_addr;
  f.port = a.sin_port;
  return f;
}

void UdpSocket::send_to(ByteView datagram, std::uint32_t address, std::uint16_t port) const {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = address;
  a.sin_port = port;
  (void)::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

WakePipe::WakePipe() {
  if (pipe(fds_) == 0) {
    // The read end must not block or drain would hang once the pipe is empty; the write end must
    // not block or wake could stall on a full one.
    set_nonblocking(fds_[0]);
    set_nonblocking(fds_[1]);
  }
}

WakePipe::~WakePipe() {
  for (int fd : fds_)
    if (fd >= 0) close(fd);
}

// A byte that does not fit in a full pipe can be dropped, as the bytes already there keep the read
// end readable.
void WakePipe::wake() const {
  const char c = 1;
  (void)!write(fds_[1], &c, 1);
}

void WakePipe::drain() const {
  char buffer[64];
  // Reads until the pipe is empty, so that several wakes collapse into one.
  while (read(fds_[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace orvanta::daemon::atem
