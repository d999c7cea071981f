// The production port: the real service launched exactly as the Shell does it, on 127.0.0.1:8090.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "service/connection_status.h"
#include "service_harness.h"

namespace orvanta::service::test {
namespace {

// Launches the real service and then asks it for its status over HTTP, so a marker without a
// working server would not pass.
TEST(ProductionPort, TheRealServiceAnswersOnPort8090) {
  ServiceHarness h(Stand::Real);
  // Replaces the harness's port and must come before the start, which takes the port from the
  // state.
  h.state->port = kServicePort;
  ASSERT_EQ(h.state->base_url(), "http://127.0.0.1:8090");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app)) << h.log_text();
  auto status = get_atem_status(*h.state->service_client, h.state->base_url());
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->mode, "mock");
}

TEST(ProductionPort, ATakenPort8090IsNamedWithTheExecutable) {
  ServiceHarness h(Stand::Real);
  h.state->port = kServicePort;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Lets the bind succeed while old connections on 8090, such as those of an earlier run, are
  // still in their closing wait.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(8090);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A listener of some other program on 8090 takes the port just as well as ours.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    ASSERT_EQ(::listen(fd, 1), 0);
  } else {
    // Only "address in use" is accepted, since any other error would not show that the port is
    // taken.
    ASSERT_EQ(errno, EADDRINUSE);
  }
  Status started = start_daemon(h.app, false);
  ::close(fd);
  ASSERT_FALSE(started);
  EXPECT_NE(started.error().find("port 8090 is already in use"), std::string::npos) << started.error();
  EXPECT_NE(started.error().find("orvanta-daemon"), std::string::npos) << started.error();
  EXPECT_EQ(h.state->generation, 0u);
  // A pid of 0 stands for no service process, so the refusal came before anything was launched.
  EXPECT_EQ(h.service_pid(), 0);
}

}  // namespace
}  // namespace orvanta::service::test
