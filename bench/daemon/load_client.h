#pragma once
// A small HTTP/1.1 load client for the benchmarks: a number of connections, each on its own thread,
// sending GETs one after another (keep-alive or a fresh connection each time) for a number of
// requests or a length of time, and the latency of each. Answers are read with one look for the end
// of the head and the body's length from it, so even a large answer costs the client little beside
// the server it measures.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"

namespace orvanta::bench {

struct LoadPlan {
  int connections = 1;
  bool keep_alive = true;
  int per_connection = 0;                 // requests each; 0: as many as `duration` allows
  std::chrono::milliseconds duration{0};  // when per_connection is 0
};

struct LoadResult {
  Summary latency;  // of the answers that came, in milliseconds
  double requests_per_second = 0;
  std::size_t failures = 0;
  std::size_t body_bytes = 0;  // of the last answer
};

// One client connection to 127.0.0.1:port.
class LoadConnection {
 public:
  explicit LoadConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close();
      return;
    }
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~LoadConnection() { close(); }
  LoadConnection(const LoadConnection&) = delete;
  LoadConnection& operator=(const LoadConnection&) = delete;

  bool connected() const { return fd_ >= 0; }

  // Sends `request` and reads one answer; its status (0 when none came in `timeout`) and body size.
  int exchange(const std::string& request, std::size_t& body_bytes, std::chrono::milliseconds timeout) {
    if (fd_ < 0 || !send_all(request)) return 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t head_end = std::string::npos;
    while ((head_end = head_.find("\r\n\r\n", searched_)) == std::string::npos) {
      searched_ = head_.size() < 3 ? 0 : head_.size() - 3;
      if (!receive(deadline, true)) return 0;
    }
    const int status = std::atoi(head_.c_str() + std::min<std::size_t>(9, head_.size()));
    std::size_t length = 0;
    for (std::size_t at = 0; at < head_end;) {
      const std::size_t eol = head_.find("\r\n", at);
      if (eol - at > 15 && strncasecmp(head_.c_str() + at, "content-length:", 15) == 0) {
        length = std::strtoul(head_.c_str() + at + 15, nullptr, 10);
      }
      at = eol + 2;
    }
    std::size_t have = head_.size() - (head_end + 4);
    while (have < length) {
      const ssize_t n = receive(deadline, false);
      if (n <= 0) return 0;
      have += static_cast<std::size_t>(n);
    }
    head_.clear();  // no request is pipelined, so nothing past the body has arrived
    searched_ = 0;
    body_bytes = length;
    return status;
  }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool send_all(const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Into the head buffer while the head is read, else into scratch space that is dropped.
  ssize_t receive(std::chrono::steady_clock::time_point deadline, bool into_head) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return 0;
    const ssize_t n = ::recv(fd_, scratch_.data(), scratch_.size(), 0);
    if (n > 0 && into_head) head_.append(scratch_.data(), static_cast<std::size_t>(n));
    return n;
  }

  int fd_ = -1;
  std::string head_;
  std::size_t searched_ = 0;
  std::vector<char> scratch_ = std::vector<char>(256 * 1024);
};

inline std::string get_request(const std::string& path, bool keep_alive) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (keep_alive ? "" : "Connection: close\r\n") + "\r\n";
}

inline LoadResult load(int port, const std::string& path, const LoadPlan& plan) {
  using Clock = std::chrono::steady_clock;
  using namespace std::chrono_literals;
  std::mutex mutex;
  std::vector<double> samples;
  std::atomic<std::size_t> failures{0};
  std::atomic<std::size_t> body_bytes{0};
  const std::string request = get_request(path, plan.keep_alive);
  const auto began = Clock::now();
  const auto until = began + plan.duration;
  std::vector<std::thread> clients;
  for (int c = 0; c < plan.connections; ++c) {
    clients.emplace_back([&] {
      std::vector<double> mine;
      std::unique_ptr<LoadConnection> connection;
      for (int i = 0; plan.per_connection > 0 ? i < plan.per_connection : Clock::now() < until; ++i) {
        const auto t0 = Clock::now();
        if (!connection) connection = std::make_unique<LoadConnection>(port);
        std::size_t bytes = 0;
        const bool ok = connection->connected() && connection->exchange(request, bytes, 12s) == 200;
        const auto t1 = Clock::now();
        if (!ok) {
          ++failures;
        } else {
          mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
          body_bytes = bytes;
        }
        if (!ok || !plan.keep_alive) connection.reset();
      }
      std::lock_guard lock(mutex);
      samples.insert(samples.end(), mine.begin(), mine.end());
    });
  }
  for (auto& t : clients) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  LoadResult result;
  result.requests_per_second = static_cast<double>(samples.size()) / seconds;
  result.latency = summarize(std::move(samples));
  result.failures = failures;
  result.body_bytes = body_bytes;
  return result;
}

}  // namespace orvanta::bench
