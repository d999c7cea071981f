/*
 * Talks to a browser's DevTools server on loopback with plain POSIX sockets and a small
 * hand-written WebSocket client. `connect` must succeed first: it picks a page target from the
 * HTTP listing and upgrades a socket to that page. After that, `evaluate` and `wait_for` go
 * through `call`, which sends one masked text frame and then reads messages until the reply with
 * its own id turns up. Bytes received past the current frame stay in `buffer_` for the next read,
 * and events met while waiting collect in `events_` until `take_events` hands them out.
 */
#include "devtools_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

namespace orvanta::smoke {

namespace {

int connect_loopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool send_all(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // `send` may accept only part of the data, so the loop resumes at `sent`. MSG_NOSIGNAL turns a
    // write to a closed peer into an error return; without it SIGPIPE would end the test process.
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads more bytes into `buffer`; false on end, error or deadline.
bool read_more(int fd, std::string& buffer, std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // An expired deadline must return here, because `poll` takes a negative timeout as "wait for
  // ever". The cast drops fractions, so less than one millisecond left also counts as expired.
  if (left.count() <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
  char chunk[65536];
  ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buffer.append(chunk, static_cast<size_t>(n));
  return true;
}

// True once the head and as many body bytes as its Content-Length names are in `response`; an answer
// without that header is complete only when the server closes.
bool response_complete(const std::string& response) {
  const auto head_end = response.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  std::string head = response.substr(0, head_end);
  for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The leading line break ties the match to the start of a header line, and the status line
  // before it means even the first header has one. Names are case-insensitive in HTTP, hence the
  // lowered copy.
  const auto field = head.find("\r\ncontent-length:");
  if (field == std::string::npos) return false;
  const std::size_t length = std::strtoul(head.c_str() + field + std::strlen("\r\ncontent-length:"), nullptr, 10);
  // The 4 is the blank line that ends the head. With the head ending at offset 40 and a length of
  // 12, the answer is complete at 56 bytes.
  return response.size() - (head_end + 4) >= length;
}

}  // namespace

std::optional<std::string> http_get(int port, const std::string& path) {
  int fd = connect_loopback(port);
  if (fd < 0) return std::nullopt;
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nConnection: close\r\n\r\n";
  std::string response;
  if (send_all(fd, request)) {
    // The DevTools server keeps the connection open despite "Connection: close": the answer is
    // complete once its Content-Length has arrived, not when the server hangs up.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The loop also ends when the server closes or the five seconds run out; whatever followed the
    // head by then is returned as the body.
    while (!response_complete(response) && read_more(fd, response, deadline)) {
    }
  }
  ::close(fd);
  auto body = response.find("\r\n\r\n");
  if (body == std::string::npos) return std::nullopt;
  return response.substr(body + 4);
}

DevToolsClient::~DevToolsClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool DevToolsClient::connect(int port, const std::string& url_prefix, std::chrono::milliseconds timeout,
                             std::chrono::milliseconds poll) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string ws_path;
  while (ws_path.empty()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (auto list = http_get(port, "/json/list")) {
      // With exceptions off, text that is not JSON gives a discarded value, which is no array, so
      // the outer loop simply asks again until the deadline.
      json targets = json::parse(*list, nullptr, false);
      if (targets.is_array()) {
        for (const auto& t : targets) {
          if (t.value("type", "") == "page" && t.value("url", "").rfind(url_prefix, 0) == 0) {
            std::string url = t.value("webSocketDebuggerUrl", "");
            auto slash = url.find('/', std::strlen("ws://"));
            if (slash != std::string::npos) ws_path = url.substr(slash);
          }
        }
      }
    }
    if (ws_path.empty()) std::this_thread::sleep_for(poll);
  }
  fd_ = connect_loopback(port);
  if (fd_ < 0) return false;
  std::string handshake = "GET " + ws_path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  if (!send_all(fd_, handshake)) return false;
  // The handshake shares the deadline of the target search, so `timeout` covers both. One read may
  // bring frames along with the head, so only the head is erased below and the rest stays for
  // `read_message`.
  while (buffer_.find("\r\n\r\n") == std::string::npos)
    if (!read_more(fd_, buffer_, deadline)) return false;
  if (buffer_.find(" 101 ") == std::string::npos) return false;
  buffer_.erase(0, buffer_.find("\r\n\r\n") + 4);
  return true;
}

bool DevToolsClient::send_text(const std::string& text) {
  std::string frame;
  frame.push_back(static_cast<char>(0x81));  // final fragment, text
  const uint64_t len = text.size();
  // Lengths below 126 fit in the second byte; 126 and 127 there announce a 16-bit or 64-bit
  // length, high byte first. A text of 300 bytes gives 0xFE, 0x01, 0x2C, where the top bit of 0xFE
  // says that a mask follows.
  if (len < 126) {
    frame.push_back(static_cast<char>(0x80 | len));
  } else if (len < 65536) {
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>((len >> 8) & 0xff));
    frame.push_back(static_cast<char>(len & 0xff));
  } else {
    frame.push_back(static_cast<char>(0x80 | 127));
    for (int i = 7; i >= 0; --i) frame.push_back(static_cast<char>((len >> (8 * i)) & 0xff));
  }
  static std::mt19937 random{std::random_device{}()};
  unsigned char mask[4];
  // WebSocket requires each client frame to be masked with a fresh key, sent ahead of the payload
  // so the server can undo the XOR.
  for (auto& m : mask) m = static_cast<unsigned char>(random());
  frame.append(reinterpret_cast<char*>(mask), 4);
  for (size_t i = 0; i < text.size(); ++i) frame.push_back(static_cast<char>(text[i] ^ mask[i % 4]));
  return send_all(fd_, frame);
}

// Takes whole frames off the front of `buffer_`, reading more only when one is incomplete, and
// joins fragments until the final one. Empty means that the peer closed, the read failed or the
// deadline passed.
std::optional<std::string> DevToolsClient::read_message(std::chrono::steady_clock::time_point deadline) {
  std::string message;
  for (;;) {
    while (buffer_.size() < 2)
      if (!read_more(fd_, buffer_, deadline)) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(buffer_[0]);
    const auto b1 = static_cast<unsigned char>(buffer_[1]);
    size_t header = 2;
    // The header sizes leave no room for a mask key, since servers send their frames unmasked.
    uint64_t len = b1 & 0x7f;
    if (len == 126) header = 4;
    if (len == 127) header = 10;
    while (buffer_.size() < header)
      if (!read_more(fd_, buffer_, deadline)) return std::nullopt;
    // One or the other: a 16-bit length of 127 is a length, not the mark of a 64-bit one.
    if (len == 126) {
      len = (static_cast<unsigned char>(buffer_[2]) << 8) | static_cast<unsigned char>(buffer_[3]);
    } else if (len == 127) {
      len = 0;
      for (int i = 0; i < 8; ++i) len = (len << 8) | static_cast<unsigned char>(buffer_[2 + i]);
    }
    while (buffer_.size() < header + len)
      if (!read_more(fd_, buffer_, deadline)) return std::nullopt;
    const int opcode = b0 & 0x0f;
    std::string payload = buffer_.substr(header, len);
    buffer_.erase(0, header + len);
    if (opcode == 0x8) return std::nullopt;        // closed
    // Control frames may arrive between the fragments of a message, so they are skipped without
    // touching what `message` has gathered.
    if (opcode == 0x9 || opcode == 0xA) continue;  // ping/pong
    message += payload;
    if (b0 & 0x80) return message;
  }
}

std::optional<json> DevToolsClient::call(const std::string& method, const json& params,
                                         std::chrono::milliseconds timeout) {
  const int id = next_id_++;
  const json request = {{"id", id}, {"method", method}, {"params", params}};
  if (!send_text(request.dump())) return std::nullopt;
  // The deadline is fixed once for the whole wait, so a steady stream of events cannot prolong it.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto text = read_message(deadline);
    if (!text) return std::nullopt;
    json answer = json::parse(*text, nullptr, false);
    if (!answer.is_object()) continue;
    // Events carry no id and read as -1, which cannot match because ids count up from 1. A late
    // reply to an earlier call that timed out has a different id and is passed over.
    if (answer.value("id", -1) == id) return answer;
    if (answer.contains("method")) events_.push_back(std::move(answer));  // other answers are dropped
  }
}

std::vector<json> DevToolsClient::take_events(const std::string& method) {
  std::vector<json> taken;
  std::vector<json> kept;
  // Appending in order keeps both halves oldest first. Nothing is read from the socket here, so
  // only events gathered by earlier calls are found.
  for (auto& event : events_) (event.value("method", "") == method ? taken : kept).push_back(std::move(event));
  events_ = std::move(kept);
  return taken;
}

Evaluation DevToolsClient::evaluate(const std::string& expression, std::chrono::milliseconds timeout) {
  auto answer = call("Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
                     timeout);
  if (!answer) return {false, "no DevTools answer"};
  if (answer->contains("error")) return {false, (*answer)["error"]};
  const json& result = (*answer)["result"];
  if (result.contains("exceptionDetails")) {
    // A thrown primitive comes with its value; an object without one is reported by its
    // description text.
    const json& thrown = result["result"];
    return {false, thrown.contains("value") ? thrown["value"] : json(thrown.value("description", "exception"))};
  }
  // An expression that yields undefined has no "value" member and comes back as null with `ok`
  // still true.
  return {true, result["result"].value("value", json())};
}

bool DevToolsClient::wait_for(const std::string& expression, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each try has its own limit, so one promise that never settles does not use up a longer
    // `timeout`. A failed try just counts as not yet true.
    Evaluation e = evaluate(expression, std::chrono::seconds(5));
    // Only the JSON boolean matches; a truthy 1 or "yes" keeps the polling going.
    if (e.ok && e.value == true) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace orvanta::smoke
