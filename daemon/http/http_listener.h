#pragma once
// An event-driven HTTP/1.1 listener: one I/O thread holds every connection, reading heads and bodies
// under the limits and deadlines of ListenerLimits, answers quick requests itself and hands every
// other complete request to a worker pool that runs the route table. A connection that is idle or still sending costs a socket and a
// timer, never a thread, so slow or idle clients cannot keep a fresh request from being answered.
#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

#include "http/listener_limits.h"
#include "http/router.h"

namespace orvanta::daemon::http {

class HttpListener {
 public:
  // `router` must outlive the listener.
  HttpListener(const Router& router, ListenerLimits limits);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Binds and listens (SO_REUSEADDR only, so a second listener on the port fails); the system's
  // error otherwise, for the caller to word.
  std::error_code bind(const std::string& address, int port);
  int port() const;  // the bound port (useful after binding port 0)
  // Serves on its own thread from now on.
  void start();
  // Closes the port at once (it may be bound again when this returns); requests read from now on
  // reach no handler. Connections and running handlers are left to stop().
  void stop_accepting();
  // Closes the listener and every connection, lets running handlers finish, then returns.
  void stop();

  std::size_t open_connections() const;

  struct Impl;  // the connections' shared state, known only to the listener's source

 private:
  std::shared_ptr<Impl> impl_;
};

// Raises this process's limit on open files as far as the system allows: each held connection
// takes one.
void raise_open_file_limit();

}  // namespace orvanta::daemon::http
