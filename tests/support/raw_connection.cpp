/*
 * Drives one loopback TCP socket with blocking calls, where poll and a fixed deadline bound the
 * reads. A failed setup leaves fd_ at -1, which the other methods check before they touch the
 * socket. Bytes that arrive behind one answer stay in pending_, so read_answer can be called again
 * on the same connection, and read_until_closed hands them out first.
 */
#include "raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace orvanta::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Never goes below 0, because a negative time-out makes poll wait forever. With 250 ms left it
// gives 250; when 10 ms overdue it gives 0, and poll still reports data that is already there.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

RawConnection::RawConnection(int port, const std::string& source_address) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return;
  if (!source_address.empty()) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source_address.c_str(), &source.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0) {
      ::close(fd);
      return;
    }
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return;
  }
  // Nagle's algorithm could otherwise hold back small writes and merge the pieces a test sends one
  // by one.
  int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  // Stored last: each failed step above returns with fd_ still -1 and no socket left open.
  fd_ = fd;
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

RawConnection::RawConnection(RawConnection&& other) noexcept : fd_(other.fd_), pending_(std::move(other.pending_)) {
  // Keeps the moved-from object's destructor from closing the descriptor that this one now owns.
  other.fd_ = -1;
}

bool RawConnection::send(const std::string& bytes) {
  if (fd_ < 0) return false;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // A call may take only part of the bytes, so the loop goes on behind them. MSG_NOSIGNAL makes
    // a write to a closed peer return an error instead of raising SIGPIPE.
    const auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string RawConnection::read_until_closed(std::chrono::milliseconds timeout) {
  std::string out = std::move(pending_);
  // A moved-from string has no specified content, so it is emptied explicitly.
  pending_.clear();
  if (fd_ < 0) return out;
  const auto deadline = Clock::now() + timeout;
  char chunk[16384];
  while (true) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, remaining_ms(deadline)) <= 0) break;
    const auto n = ::recv(fd_, chunk, sizeof(chunk), 0);
    if (n <= 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return out;
}

std::string RawConnection::read_answer(std::chrono::milliseconds timeout) {
  if (fd_ < 0) return "";
  const auto deadline = Clock::now() + timeout;
  char chunk[16384];
  while (true) {
    const auto head_end = pending_.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      std::size_t length = 0;
      const auto lower_head = [&] {
        std::string h = pending_.substr(0, head_end);
        for (auto& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return h;
      }();
      if (const auto at = lower_head.find("content-length:"); at != std::string::npos) {
        // The 15 is the length of "content-length:"; strtoul skips the blank and stops at the line
        // end. Without that header the length stays 0 and the answer ends with its head.
        length = std::strtoul(lower_head.c_str() + at + 15, nullptr, 10);
      }
      // With head_end 40 and length 5 the answer is 49 bytes long; whatever follows stays in
      // pending_ for the next call.
      const std::size_t total = head_end + 4 + length;
      if (pending_.size() >= total) {
        std::string answer = pending_.substr(0, total);
        pending_.erase(0, total);
        return answer;
      }
    }
    pollfd p{fd_, POLLIN, 0};
    // On a time-out the partial answer stays in pending_, so a later call can complete it.
    if (::poll(&p, 1, remaining_ms(deadline)) <= 0) return "";
    const auto n = ::recv(fd_, chunk, sizeof(chunk), 0);
    if (n <= 0) return "";
    pending_.append(chunk, static_cast<std::size_t>(n));
  }
}

bool RawConnection::closed_by_peer(std::chrono::milliseconds timeout) {
  if (fd_ < 0) return true;
  const auto deadline = Clock::now() + timeout;
  char chunk[4096];
  while (true) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, remaining_ms(deadline)) <= 0) return false;
    // Arriving data is read and dropped, since recv reports an orderly close only after the bytes
    // before it are consumed.
    const auto n = ::recv(fd_, chunk, sizeof(chunk), 0);
    if (n <= 0) return true;
  }
}

int answer_status(const std::string& answer) {
  // "HTTP/1.1 200" has 12 characters and its code starts at index 9; atoi stops behind the digits.
  if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
  return std::atoi(answer.c_str() + 9);
}

std::string answer_body(const std::string& answer) {
  const auto head_end = answer.find("\r\n\r\n");
  return head_end == std::string::npos ? "" : answer.substr(head_end + 4);
}

bool loopback_aliases_available() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in source{};
  source.sin_family = AF_INET;
  ::inet_pton(AF_INET, "127.0.3.1", &source.sin_addr);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof(source)) == 0;
  ::close(fd);
  return ok;
}

}  // namespace orvanta::testing
