#pragma once
// Test support: one TCP connection to a loopback listener driven byte by byte, for what an HTTP
// client library will not do (trickle a head, hold a connection idle, send a lying length), and the
// first answer read back from it. Optionally from another loopback source address (127.x.y.z), so a
// test can stand for many peers.
#include <chrono>
#include <optional>
#include <string>

namespace orvanta::testing {

class RawConnection {
 public:
  // Connects at once; `connected()` says whether it worked.
  explicit RawConnection(int port, const std::string& source_address = "");
  ~RawConnection();
  RawConnection(RawConnection&& other) noexcept;
  RawConnection& operator=(RawConnection&&) = delete;
  RawConnection(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool send(const std::string& bytes);
  // Everything that arrives until the peer closes or `timeout` passes.
  std::string read_until_closed(std::chrono::milliseconds timeout);
  // One whole answer (head and a Content-Length body); "" when none came within `timeout`.
  std::string read_answer(std::chrono::milliseconds timeout);
  // Whether the peer has closed (or reset) the connection within `timeout`.
  bool closed_by_peer(std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
  std::string pending_;
};

// The status code of an answer's status line; 0 when there is none.
int answer_status(const std::string& answer);
// The body after the head; "" when there is none.
std::string answer_body(const std::string& answer);

// Whether this machine lets a socket bind to loopback addresses other than 127.0.0.1.
bool loopback_aliases_available();

}  // namespace orvanta::testing
