/*
 * Tests whether the service port can be taken by briefly binding and listening on it, then closes
 * the socket so that the service itself can use the port. A taken port yields advice for the user,
 * while other errors carry the system's text.
 */
#include "service/port_probe.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace orvanta::service {

namespace {

std::string port_in_use_message(int port) {
  return "Orvanta cannot start its background service because port " + std::to_string(port) +
         " is already in use. Quit the other app or stop an old orvanta-daemon in Activity Monitor, "
         "then restart Orvanta.";
}

Status other_failure(int port, int error) {
  return fail("Could not check the background service port " + std::to_string(port) + ": " +
              std::strerror(error));
}

}  // namespace

Status probe_service_port(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return other_failure(port, errno);
  // Connections of an old service lingering in TIME_WAIT must not count as a taken port.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Status result = success();
  // listen runs only after a successful bind, so errno belongs to whichever call failed.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
    // Saved at once, since later library calls may change errno.
    const int error = errno;
    result = error == EADDRINUSE ? Status(fail(port_in_use_message(port))) : other_failure(port, error);
  }
  ::close(fd);
  return result;
}

}  // namespace orvanta::service
