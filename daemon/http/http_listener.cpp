#include "http/http_listener.h"

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <list>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "http/memory_budget.h"
#include "http/request_reading.h"

namespace orvanta::daemon::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// Bytes of an unread request body are read and dropped for this long after a refusal, so that
// closing does not reset the connection before the client has read the answer.
constexpr std::chrono::milliseconds kDrainTime{2000};
constexpr std::chrono::milliseconds kAcceptRetry{50};
// A request put off by the check before routing is asked about again after this, then after twice
// as long each time up to the longest: about the time of one password check, then less often.
constexpr std::chrono::milliseconds kFirstPutOff{10};
constexpr std::chrono::milliseconds kLongestPutOff{160};
// The first read of a request, made as soon as its connection is readable: most heads fit whole.
constexpr std::size_t kFirstRead = 4096;
// Descriptors kept free for files, the switcher's socket and the other listener.
constexpr std::size_t kReservedDescriptors = 256;

std::size_t descriptor_budget() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const auto soft = static_cast<std::size_t>(limit.rlim_cur);
  return soft > 2 * kReservedDescriptors ? (soft - kReservedDescriptors) / 2 : 16;
}

// A request the parser refused, as opposed to a connection that ended or timed out.
bool is_unreadable_request(const beast::error_code& ec) {
  if (!ec || ec.category() != bhttp::make_error_code(bhttp::error::need_more).category()) return false;
  return ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
}

// Asks each write to take all that is left: asio's own "all" hands the socket 64 KB a call, several
// system calls for one large answer where the kernel would take it in one.
template <typename Buffers>
auto whole(const Buffers& buffers) {
  return [total = asio::buffer_size(buffers)](const beast::error_code& ec, std::size_t sent) -> std::size_t {
    return ec ? 0 : total - sent;
  };
}

// Tests name a request path here to see an allocation fail while its answer is put together.
constexpr const char* kFailAllocationVariable = "ORVANTA_TEST_FAIL_ALLOCATION_AT";

std::string fail_allocation_path() {
  const char* value = std::getenv(kFailAllocationVariable);
  return value ? value : "";
}

}  // namespace

void raise_open_file_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  rlim_t wanted = limit.rlim_max;
#ifdef OPEN_MAX
  // macOS refuses a soft limit above OPEN_MAX even when the hard limit is "unlimited".
  if (wanted == RLIM_INFINITY || wanted > OPEN_MAX) wanted = OPEN_MAX;
#endif
  if (wanted == RLIM_INFINITY) wanted = 65536;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= wanted) return;
  limit.rlim_cur = wanted;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

class Session;

struct HttpListener::Impl : std::enable_shared_from_this<Impl> {
  Impl(const Router& r, ListenerLimits l)
      : router(r),
        limits(l),
        budget(l.budget ? *l.budget : connection_memory_budget()),
        out_of_memory(answer_bytes(router.refusal(Request{}, 500,
                                                  "The background service ran out of memory while answering. "
                                                  "Try again with a smaller request."),
                                   false, true)),
        fail_allocation_at(fail_allocation_path()) {}

  const Router& router;
  ListenerLimits limits;
  MemoryBudget& budget;
  // Made while memory is plentiful, for when it is not.
  const std::string out_of_memory;
  const std::string fail_allocation_at;
  std::size_t cap = 0;

  std::mutex mutex;  // guards the counts and the registry; sessions end on any thread
  std::size_t open = 0;
  std::unordered_map<std::string, std::size_t> per_peer;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  // Connections waiting for their next request, the longest-waiting first: at the cap, the first
  // of them makes room for a new connection.
  std::list<Session*> idle;

  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  tcp::endpoint peer_endpoint;  // of the connection being accepted
  asio::steady_timer accept_retry{io};
  // Keeps the loop running while a handler may still post its answer to it.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keep_running;
  std::optional<asio::thread_pool> workers;
  std::thread thread;
  std::size_t long_running = 0;  // long requests on threads of their own
  std::condition_variable long_ended;
  bool stopped = false;          // no request reaches a handler any more
  bool accepting_ended = false;  // the port is closed
  bool stop_begun = false;

  void accept();
  void admit(tcp::socket socket, const tcp::endpoint& remote);
  bool stopping() {
    std::lock_guard lock(mutex);
    return stopped;
  }
  void release(Session* session, const std::string& peer);
  std::shared_ptr<Session> oldest_idle_locked();
  std::shared_ptr<Session> crowding_head_locked(const std::string& newcomer);
  bool begin_long() {
    std::lock_guard lock(mutex);
    if (long_running >= limits.max_long_requests) return false;
    ++long_running;
    return true;
  }
  void end_long() {
    std::lock_guard lock(mutex);
    --long_running;
    long_ended.notify_all();
  }
  void run();
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  using Clock = asio::steady_timer::clock_type;

  Session(std::shared_ptr<HttpListener::Impl> owner, tcp::socket socket, std::string peer)
      : owner_(std::move(owner)),
        socket_(std::move(socket)),
        timer_(owner_->io),
        peer_(std::move(peer)),
        share_(owner_->budget) {}
  ~Session() { owner_->release(this, peer_); }

  // Under the owner's mutex.
  std::optional<std::list<Session*>::iterator> idle_position;
  // On the loop's thread: from the first byte of a head until it is complete.
  bool head_arriving = false;
  const std::string& peer() const { return peer_; }

  // A client usually sends its request with the connection itself, so the bytes are taken at once
  // instead of after a wait for readiness that would only report them.
  void start() {
    if (take_waiting_bytes()) return read_head();
    wait_for_request();
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    set_idle(false);
    timer_.cancel();
    // Closing the only descriptor of the connection ends it; a shutdown first would add a system
    // call per connection and change nothing.
    beast::error_code ignored;
    socket_.close(ignored);
  }

 private:
  const ListenerLimits& limits() const { return owner_->limits; }

  void set_idle(bool idle) {
    std::lock_guard lock(owner_->mutex);
    if (idle == idle_position.has_value()) return;
    if (idle) {
      idle_position = owner_->idle.insert(owner_->idle.end(), this);
    } else {
      owner_->idle.erase(*idle_position);
      idle_position.reset();
    }
  }

  // A step that ran out of memory ends its request with a 500, never the process.
  template <typename Step>
  void guarded(Step&& step) {
    try {
      step();
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  }

  void out_of_memory() {
    parser_.reset();
    buffer_.clear();
    buffer_.shrink_to_fit();
    share_.set(0);
    try {
      write(WireAnswer{owner_->out_of_memory, nullptr}, After::drain);
    } catch (const std::bad_alloc&) {
      close();
    }
  }

  // Closes the connection once `after` has passed, unless the next phase moves the deadline first.
  // Moving it later costs nothing: the timer already waiting wakes first and waits again for the
  // rest. Only a sooner deadline (a head's, after an idle wait) sets the timer anew, so a request
  // on a busy connection usually touches no timer at all.
  void arm(std::chrono::milliseconds after) {
    deadline_ = Clock::now() + after;
    if (!timer_waiting_ || timer_at_ > deadline_) wait_for(deadline_);
  }

  void disarm() { deadline_ = Clock::time_point::max(); }

  void wait_for(Clock::time_point at) {
    const unsigned generation = ++timer_generation_;
    timer_waiting_ = true;
    timer_at_ = at;
    timer_.expires_at(at);
    timer_.async_wait([self = shared_from_this(), generation](beast::error_code) {
      if (generation != self->timer_generation_) return;  // a sooner wait replaced this one
      self->timer_waiting_ = false;
      if (self->closed_ || self->deadline_ == Clock::time_point::max()) return;
      if (Clock::now() >= self->deadline_) return self->close();
      self->wait_for(self->deadline_);
    });
  }

  void wait_for_request() {
    if (closed_) return;
    arm(limits().idle_timeout);
    if (buffer_.size() > 0) return read_head();
    wait_for_first_byte();
  }

  // Waiting for readiness needs no buffer, so an idle connection holds no memory but its socket.
  // The head's deadline starts with its first byte, so a wake-up that brought none (the poller may
  // report readiness that is gone by the time it is looked at) goes back to waiting.
  void wait_for_first_byte() {
    set_idle(true);
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
      if (ec || self->closed_) return self->close();
      self->set_idle(false);
      if (self->take_waiting_bytes()) return self->guarded([&] { self->read_head(); });
      if (!self->closed_) self->wait_for_first_byte();
    });
  }

  // Reads what has already arrived without waiting. False when nothing had, with the buffer given
  // back so that an idle connection holds none; a peer that closed or failed is closed here.
  bool take_waiting_bytes() {
    const auto space = buffer_.prepare(kFirstRead);
    const auto n = ::recv(socket_.native_handle(), space.data(), space.size(), MSG_DONTWAIT);
    if (n > 0) {
      buffer_.commit(static_cast<std::size_t>(n));
      return true;
    }
    buffer_.shrink_to_fit();
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) close();
    return false;
  }

  // Whether the peer has sent anything not yet read.
  bool has_unread_bytes() {
    if (buffer_.size() > 0) return true;
    char probe = 0;
    const auto n = ::recv(socket_.native_handle(), &probe, 1, MSG_DONTWAIT | MSG_PEEK);
    return n != -1 || (errno != EAGAIN && errno != EWOULDBLOCK);
  }

  void read_head() {
    if (closed_) return;
    parser_.emplace();
    prepare_parser(*parser_, limits());
    arm(limits().head_deadline);
    head_arriving = true;
    bhttp::async_read_header(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->head_arriving = false;
      self->guarded([&] { self->on_head(ec); });
    });
  }

  void on_head(beast::error_code ec) {
    if (closed_) return;
    if (is_unreadable_request(ec)) return refuse(read_failure_answer(ec, *parser_, limits(), owner_->router, peer_));
    if (ec) return close();
    const auto verdict = check_head(*parser_, limits(), owner_->router, peer_);
    if (verdict.refusal) return refuse(*verdict.refusal);
    // A body of known length is reserved whole before any of it is read, so that one refused here
    // has cost nothing; a chunked one reserves as it grows.
    if (const auto length = parser_->content_length(); length && !share_.set(static_cast<std::size_t>(*length))) {
      return refuse(busy_answer(*parser_, owner_->router, peer_));
    }
    if (!verdict.expects_continue) return read_body();
    arm(limits().write_deadline);
    asio::async_write(socket_, asio::buffer(kContinueLine.data(), kContinueLine.size()),
                      [self = shared_from_this()](beast::error_code write_error, std::size_t) {
                        if (write_error) return self->close();
                        self->read_body();
                      });
  }

  void read_body() {
    if (closed_) return;
    arm(limits().body_deadline);
    read_more_body();
  }

  // The body a piece at a time, so that what it holds is counted against the budget as it grows.
  void read_more_body() {
    if (parser_->is_done()) return dispatch();
    bhttp::async_read_some(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (self->closed_) return;
      self->guarded([&] { self->on_body_read(ec); });
    });
  }

  void on_body_read(beast::error_code ec) {
    // A body that passes the limit or breaks its own framing (a bad chunk size) is answered; only
    // a connection that ended or went quiet is closed without a word.
    if (is_unreadable_request(ec)) return refuse(read_failure_answer(ec, *parser_, limits(), owner_->router, peer_));
    if (ec) return close();
    const std::size_t holding = parser_->get().body().capacity() + buffer_.capacity();
    if (holding > share_.held() && !share_.set(holding)) return refuse(busy_answer(*parser_, owner_->router, peer_));
    read_more_body();
  }

  // What follows an answer: the next request, the end of a connection whose request was read
  // whole, or the end of one whose request may still be arriving.
  enum class After { next_request,
                     close,
                     drain };

  void dispatch() {
    disarm();
    if (owner_->stopping()) return close();
    const bool keep_alive = parser_->get().keep_alive();
    const bool head_request = parser_->get().method() == bhttp::verb::head;
    auto request = request_from(*parser_, peer_);
    parser_.reset();
    if (!request) {
      return refuse(owner_->router.refusal(Request{}, 400, "The request could not be read as HTTP."));
    }
    const After after = keep_alive ? After::next_request : After::close;
    if (owner_->router.is_quick(*request)) {
      const bool fail_here = request->path == owner_->fail_allocation_at;
      const Answer answer = owner_->router.answer(*request);
      if (fail_here) throw std::bad_alloc();
      return write(answer_wire(answer, head_request, !keep_alive), after);
    }
    const bool long_request = owner_->router.is_long(*request);
    hand_over(std::make_shared<Pending>(Pending{std::move(*request), keep_alive, head_request, long_request, after}));
  }

  // A request handed over to be answered away from the loop.
  struct Pending {
    Request request;
    bool keep_alive = false;
    bool head_request = false;
    bool long_request = false;
    After after = After::close;
    std::chrono::milliseconds put_off{0};  // how long it waited last time it was put off
  };

  void hand_over(const std::shared_ptr<Pending>& pending) {
    if (!pending->long_request) {
      return asio::post(*owner_->workers, [self = shared_from_this(), pending] { self->answer(pending); });
    }
    if (!owner_->begin_long()) {
      return write(answer_wire(owner_->router.refusal(pending->request, 503,
                                                      "The background service is already playing too many moves. "
                                                      "Try again once one has ended."),
                               pending->head_request, !pending->keep_alive),
                   pending->after);
    }
    try {
      std::thread([self = shared_from_this(), pending] {
        self->answer(pending);
        self->owner_->end_long();
      }).detach();
    } catch (const std::system_error&) {
      // No thread to be had: the move waits on a worker, as one that cannot wait would be lost.
      owner_->end_long();
      asio::post(*owner_->workers, [self = shared_from_this(), pending] { self->answer(pending); });
    }
  }

  // On a worker (or a long request's own thread): the answer, posted back to the loop to be sent.
  void answer(const std::shared_ptr<Pending>& pending) {
    WireAnswer bytes;
    bool failed = false;
    try {
      const bool fail_here = pending->request.path == owner_->fail_allocation_at;
      auto answer = owner_->router.answer_unless_later(pending->request);
      if (!answer) return asio::post(owner_->io, [self = shared_from_this(), pending] { self->put_off(pending); });
      pending->request = Request{};
      if (fail_here) throw std::bad_alloc();
      bytes = answer_wire(*answer, pending->head_request, !pending->keep_alive);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    asio::post(owner_->io, [self = shared_from_this(), bytes = std::move(bytes), after = pending->after, failed]() mutable {
      if (failed) return self->out_of_memory();
      self->guarded([&] { self->write(std::move(bytes), after); });
    });
  }

  // A request the check before routing could not yet tell waits on the loop, holding no worker, and
  // is asked about again a little later each time.
  void put_off(const std::shared_ptr<Pending>& pending) {
    if (closed_) return;
    if (owner_->stopping()) return close();
    pending->put_off = std::clamp(pending->put_off * 2, kFirstPutOff, kLongestPutOff);
    auto timer = std::make_shared<asio::steady_timer>(owner_->io, pending->put_off);
    timer->async_wait([self = shared_from_this(), pending, timer](beast::error_code) {
      if (self->closed_) return;
      if (self->owner_->stopping()) return self->close();
      self->guarded([&] { self->hand_over(pending); });
    });
  }

  void write(WireAnswer wire, After after) {
    if (closed_) return;
    // The request's body is gone by now; the answer takes its place in the budget, a shared body
    // counted once for all its senders. One that does not fit is not sent: the client is told to
    // come back, and the bytes are let go at once.
    if (!share_.set(wire.bytes.size()) || !share_.share(std::move(wire.shared_body))) {
      share_.set(0);
      share_.share(nullptr);
      wire = answer_wire(owner_->router.refusal(Request{}, 503,
                                                "The background service is busy sending other large answers. "
                                                "Try again in a moment."),
                         false, after != After::next_request);
    }
    out_ = std::move(wire.bytes);
    arm(limits().write_deadline);
    // The head and a shared body go out in one write, the body from where it is kept.
    const auto& shared = share_.shared();
    const std::array<asio::const_buffer, 2> pieces{asio::buffer(out_),
                                                   shared ? asio::buffer(*shared) : asio::const_buffer()};
    asio::async_write(socket_, pieces, whole(pieces), [self = shared_from_this(), after](beast::error_code ec, std::size_t) {
      self->out_.clear();
      self->out_.shrink_to_fit();
      self->share_.set(0);
      self->share_.share(nullptr);
      if (ec) return self->close();
      if (after == After::next_request) return self->guarded([&] { self->wait_for_request(); });
      // Closing with unread bytes would reset the connection and could destroy the answer before
      // the client reads it; with none, the answer is followed by an orderly end at once.
      if (after == After::close && !self->has_unread_bytes()) return self->close();
      self->drain_and_close();
    });
  }

  // An answer after which the connection ends, whatever is still arriving.
  void refuse(const Answer& answer) {
    parser_.reset();
    write(answer_wire(answer, false, true), After::drain);
  }

  void drain_and_close() {
    if (closed_) return;
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    buffer_.clear();
    buffer_.shrink_to_fit();
    arm(kDrainTime);
    drain();
  }

  void drain() {
    socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec || self->closed_) return self->close();
      self->drain();
    });
  }

  std::shared_ptr<HttpListener::Impl> owner_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  std::string peer_;
  BudgetShare share_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::string out_;
  std::array<char, 4096> scratch_{};
  Clock::time_point deadline_ = Clock::time_point::max();  // none while a handler runs
  Clock::time_point timer_at_{};
  unsigned timer_generation_ = 0;
  bool timer_waiting_ = false;
  bool closed_ = false;
};

void HttpListener::Impl::accept() {
  // The peer's address comes with the accept itself, saving a system call per connection.
  acceptor.async_accept(peer_endpoint, [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
    if (!self->acceptor.is_open() || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors or a connection gone before it was taken: try again shortly, not in a loop.
      self->accept_retry.expires_after(kAcceptRetry);
      self->accept_retry.async_wait([self](beast::error_code timer_error) {
        if (!timer_error) self->accept();
      });
      return;
    }
    try {
      self->admit(std::move(socket), self->peer_endpoint);
    } catch (const std::bad_alloc&) {
      // No memory for the connection: it is closed with the socket, and the next one is awaited.
    }
    self->accept();
  });
}

void HttpListener::Impl::admit(tcp::socket socket, const tcp::endpoint& remote) {
  beast::error_code ec;
  std::string peer = remote.address().to_string();
  const bool per_peer_cap = limits.max_connections_per_peer > 0;
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(mutex);
    const auto from_peer = per_peer_cap ? per_peer.find(peer) : per_peer.end();
    const bool peer_over = from_peer != per_peer.end() && from_peer->second >= limits.max_connections_per_peer;
    std::shared_ptr<Session> evicted;
    if (open >= cap && !peer_over && !stopped) evicted = oldest_idle_locked();
    if (open >= cap && !peer_over && !stopped && !evicted && per_peer_cap) evicted = crowding_head_locked(peer);
    const bool over = (open >= cap && !evicted) || peer_over;
    if (evicted) {
      // Its count goes when it ends, soon after; until then the cap is passed by the few on their way out.
      asio::post(io, [evicted] { evicted->close(); });
    }
    if (over || stopped) {
      // Reset at once: a refused client learns it now instead of waiting in a queue.
      socket.set_option(asio::socket_base::linger(true, 0), ec);
      socket.close(ec);
      return;
    }
    ++open;
    if (per_peer_cap) ++per_peer[peer];
    socket.set_option(tcp::no_delay(true), ec);
    session = std::make_shared<Session>(shared_from_this(), std::move(socket), std::move(peer));
    sessions.emplace(session.get(), session);
  }
  session->start();
}

std::shared_ptr<Session> HttpListener::Impl::oldest_idle_locked() {
  while (!idle.empty()) {
    Session* oldest = idle.front();
    idle.pop_front();
    oldest->idle_position.reset();
    const auto found = sessions.find(oldest);
    if (found == sessions.end()) continue;
    if (auto session = found->second.lock()) return session;
  }
  return nullptr;
}

// With none idle, an address holding more connections than the newcomer's gives up one of its heads
// still arriving, so that heads trickled in from some addresses cannot take the places of others.
std::shared_ptr<Session> HttpListener::Impl::crowding_head_locked(const std::string& newcomer) {
  const auto mine = per_peer.find(newcomer);
  const std::size_t held_by_newcomer = mine == per_peer.end() ? 0 : mine->second;
  const std::string* heaviest = nullptr;
  std::size_t most = 0;
  for (const auto& [address, count] : per_peer) {
    if (count > most) {
      most = count;
      heaviest = &address;
    }
  }
  // Only from an address that would still hold more than the newcomer, so two cannot take turns.
  if (!heaviest || most <= held_by_newcomer + 1) return nullptr;
  for (const auto& [raw, weak] : sessions) {
    auto session = weak.lock();
    if (session && session->head_arriving && session->peer() == *heaviest) return session;
  }
  return nullptr;
}

void HttpListener::Impl::run() {
  // A handler that ran out of memory past every guard costs its connection, not the loop.
  for (;;) {
    try {
      io.run();
      return;
    } catch (const std::bad_alloc&) {
    }
  }
}

void HttpListener::Impl::release(Session* session, const std::string& peer) {
  std::lock_guard lock(mutex);
  if (session->idle_position) {
    idle.erase(*session->idle_position);
    session->idle_position.reset();
  }
  sessions.erase(session);
  --open;
  if (limits.max_connections_per_peer == 0) return;
  if (auto it = per_peer.find(peer); it != per_peer.end() && --it->second == 0) per_peer.erase(it);
}

HttpListener::HttpListener(const Router& router, ListenerLimits limits)
    : impl_(std::make_shared<Impl>(router, limits)) {
  impl_->cap = std::min(limits.max_connections, descriptor_budget());
  impl_->workers.emplace(limits.workers);
}

HttpListener::~HttpListener() { stop(); }

std::error_code HttpListener::bind(const std::string& address, int port) {
  beast::error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) return ec;
  const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    beast::error_code ignored;
    acceptor.close(ignored);
  }
  return ec;
}

int HttpListener::port() const {
  beast::error_code ec;
  const auto endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void HttpListener::start() {
  impl_->keep_running.emplace(impl_->io.get_executor());
  impl_->accept();
  impl_->thread = std::thread([impl = impl_] { impl->run(); });
}

void HttpListener::stop_accepting() {
  auto& impl = *impl_;
  {
    std::lock_guard lock(impl.mutex);
    impl.stopped = true;  // from now on no request reaches a handler
    if (impl.accepting_ended) return;
    impl.accepting_ended = true;
  }
  if (!impl.thread.joinable()) {
    beast::error_code ignored;
    impl.acceptor.close(ignored);
    return;
  }
  // The acceptor belongs to the loop's thread; the loop only ever runs short steps, so this wait is short.
  std::promise<void> closed;
  auto done = closed.get_future();
  asio::post(impl.io, [owner = impl_, &closed] {
    beast::error_code ignored;
    owner->acceptor.close(ignored);
    owner->accept_retry.cancel();
    closed.set_value();
  });
  done.wait();
}

void HttpListener::stop() {
  auto& impl = *impl_;
  {
    std::lock_guard lock(impl.mutex);
    if (impl.stop_begun) return;
    impl.stop_begun = true;
  }
  stop_accepting();
  // Handlers still running (a recall being cancelled, a file being written) finish first, and their
  // answers are on their way out before the connections close.
  impl.workers->join();
  {
    std::unique_lock lock(impl.mutex);
    impl.long_ended.wait(lock, [&] { return impl.long_running == 0; });
  }
  if (impl.thread.joinable()) {
    asio::post(impl.io, [owner = impl_] {
      std::vector<std::shared_ptr<Session>> open_sessions;
      {
        std::lock_guard lock(owner->mutex);
        for (auto& [raw, weak] : owner->sessions) {
          if (auto s = weak.lock()) open_sessions.push_back(std::move(s));
        }
      }
      for (auto& s : open_sessions) s->close();
    });
  }
  if (impl.keep_running) impl.keep_running->reset();
  // Every closed connection's pending operations now end; once they have, the loop runs out of
  // work and the sessions (which keep this listener's state alive) are gone.
  const auto give_up = std::chrono::steady_clock::now() + kDrainTime;
  while (impl.thread.joinable() && !impl.io.stopped() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  impl.io.stop();
  if (impl.thread.joinable()) impl.thread.join();
  beast::error_code ignored;
  impl.acceptor.close(ignored);
}

std::size_t HttpListener::open_connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->open;
}

}  // namespace orvanta::daemon::http
