#pragma once
// The limits and deadlines a listener applies to its connections. Kept out of the request reading, so
// that code which only sets up a listener does not compile the HTTP parser.
#include <chrono>
#include <cstddef>

#include "presets/library_bound.h"

namespace orvanta::daemon::http {

class MemoryBudget;

// Any library the service holds fits in one request, as compact JSON (smaller than its indented
// stored file) with room to spare for the body around it: every library can be given back whole.
inline constexpr std::size_t kMaxRequestBodyBytes = kMaxLibraryBytes + 1024u * 1024u;
inline constexpr std::size_t kMaxRequestHeadBytes = 16u * 1024u;
inline constexpr std::size_t kMaxLanRequestBodyBytes = 8u * 1024u * 1024u;

struct ListenerLimits {
  std::size_t max_head_bytes = kMaxRequestHeadBytes;
  std::size_t max_body_bytes = kMaxRequestBodyBytes;
  // From the first byte of a request to the end of its head; a client that trickles its head in
  // is cut here, whatever its pace.
  std::chrono::milliseconds head_deadline{2000};
  // For the body once the head is in, and for writing an answer.
  std::chrono::milliseconds body_deadline{30000};
  std::chrono::milliseconds write_deadline{30000};
  // How long a connection may wait for its next request (or its first) before it is closed.
  std::chrono::milliseconds idle_timeout{10000};
  // Past these, new connections are closed at once instead of waiting in line.
  std::size_t max_connections = 2048;
  std::size_t max_connections_per_peer = 0;  // 0: none
  // Threads that run handlers that may block.
  std::size_t workers = 4;
  // Long requests (a recall for the length of its move) under way at once, each on its own thread;
  // past it, new ones are answered 503.
  std::size_t max_long_requests = 64;
  // What the connections' bodies and answers draw on; none: the one the whole process shares.
  MemoryBudget* budget = nullptr;
};

}  // namespace orvanta::daemon::http
