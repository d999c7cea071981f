/*
 * Connects the protocol state in client_ to a UDP socket through one background thread. That
 * thread polls the socket, feeds datagrams to client_, ticks it and sends its outbox. Callers on
 * other threads work on client_ under mutex_, send the outbox themselves and wake the thread so
 * that it picks up the new deadline. Those who wait for an answer sleep on client_changed_, which
 * is notified after each turn. Connection notices are handled after mutex_ is released, so the
 * listener can ask for the status.
 */
#include "switcher/atem/atem_switcher.h"

#include <poll.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace orvanta::daemon::atem {
namespace {

constexpr auto kResolveRetry = std::chrono::seconds(5);
constexpr auto kLongestWait = std::chrono::milliseconds(1000);
constexpr int kDatagramsPerBatch = 256;

// poll() counts whole milliseconds: the wait is rounded down, so that an ack due in 5 ms never
// leaves late; the last fraction of a millisecond is slept precisely (see run).
int poll_timeout_ms(TimePoint deadline, TimePoint now) {
  // Returns 0 both when the deadline has passed and when less than a millisecond is left; run
  // tells them apart. For example, 5.7 ms gives 5, 0.7 ms gives 0 and 30 s gives 1000.
  if (deadline <= now) return 0;
  const auto wait = std::min<Clock::duration>(deadline - now, kLongestWait);
  return static_cast<int>(std::chrono::floor<std::chrono::milliseconds>(wait).count());
}

}  // namespace

std::uint16_t atem_port_from_environment(const Reporter& report) {
  const char* text = std::getenv(kAtemPortVariable);
  if (!text || !*text) return kDefaultAtemPort;
  unsigned value = 0;
  const char* end = text + std::char_traits<char>::length(text);
  const auto [ptr, ec] = std::from_chars(text, end, value);
  // from_chars takes digits only and stops at the first other character, so "99x" fails because
  // ptr is not at the end. 0 and 65536 fail the range check, and a number too large for unsigned
  // sets ec.
  if (ec != std::errc{} || ptr != end || value == 0 || value > 65535) {
    report(std::string("Ignoring ") + kAtemPortVariable + "=\"" + text + "\": not a port number; using " +
           std::to_string(kDefaultAtemPort) + ".");
    return kDefaultAtemPort;
  }
  return static_cast<std::uint16_t>(value);
}

// The thread starts inside the initializer list and uses the other members at once, so thread_
// must be declared after all of them in the class.
AtemSwitcher::AtemSwitcher(std::string host, std::uint16_t port, Reporter report, SessionTimings timings)
    : host_(std::move(host)), port_(port), report_(std::move(report)), client_(timings), thread_([this] { run(); }) {}

// stopping_ is set before the wake, so the woken thread sees it and leaves its loop. After the
// join, what close puts in the outbox is sent from here; with no socket ever opened, nothing is
// sent.
AtemSwitcher::~AtemSwitcher() {
  stopping_ = true;
  wake_.wake();
  thread_.join();
  std::lock_guard lock(mutex_);
  client_.close();
  send_outgoing_locked();
}

// Returns true only with socket_ set, which run relies on when it dereferences it; false means the
// switcher is being destroyed.
bool AtemSwitcher::open_socket() {
  while (!stopping_) {
    auto socket = UdpSocket::connect_to(host_, port_);
    if (socket) {
      std::lock_guard lock(mutex_);
      socket_ = std::move(*socket);
      // This socket has carried no session, so the first one goes out from it instead of causing a
      // reopen.
      socket_has_session_ = false;
      client_.start(Clock::now());
      send_outgoing_locked();
      return true;
    }
    report_("Could not connect to the ATEM at " + host_ + ": " + socket.error() + "; trying again.");
    // Waits on the wake descriptor rather than sleeping, so the destructor need not sit out the
    // retry pause. Any other wake, such as one from apply_frame, also brings the next try forward.
    pollfd p{wake_.read_fd(), POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kResolveRetry).count()));
    wake_.drain();
  }
  return false;
}

void AtemSwitcher::run() {
  if (!open_socket()) return;
  while (!stopping_) {
    int socket_fd = -1;
    TimePoint deadline;
    {
      // Only the descriptor and deadline are read under the lock; the wait itself runs without it,
      // so callers can submit frames meanwhile.
      std::lock_guard lock(mutex_);
      socket_fd = socket_->fd();
      deadline = client_.next_deadline();
    }
    const TimePoint now = Clock::now();
    const int timeout = poll_timeout_ms(deadline, now);
    if (timeout == 0 && deadline > now) {
      // Less than a millisecond is left, for which poll would return at once and the loop would
      // spin. A wake goes unseen during this sleep, but the next poll finds it still pending.
      std::this_thread::sleep_until(deadline);
    } else {
      pollfd fds[2] = {{socket_fd, POLLIN, 0}, {wake_.read_fd(), POLLIN, 0}};
      poll(fds, 2, timeout);
      if (fds[1].revents) wake_.drain();
    }
    if (stopping_) break;
    std::vector<ClientNotice> notices;
    {
      std::lock_guard lock(mutex_);
      // Limits one turn to 256 datagrams, so a flood cannot put off tick or keep callers waiting
      // for mutex_. The rest stay in the socket and the next poll sees them.
      for (int i = 0; i < kDatagramsPerBatch; ++i) {
        auto datagram = socket_->receive();
        if (!datagram) break;
        client_.receive(*datagram, Clock::now());
      }
      // Runs after the receives, so that what has already arrived is taken into account before
      // timed work is done.
      client_.tick(Clock::now());
      send_outgoing_locked();
      notices = client_.take_notices();
    }
    // Notified each turn, changed or not; the waiters check their own condition again.
    client_changed_.notify_all();
    handle_notices(notices);
  }
}

// The caller must hold mutex_. The order matters: earlier datagrams leave from the old socket,
// then a new session gets a new socket, and only then do the remaining datagrams go out.
void AtemSwitcher::send_outgoing_locked() {
  if (!socket_) return;
  auto out = client_.take_outbox();
  for (const auto& d : out.earlier) socket_->send(d);
  if (out.new_session) {
    if (socket_has_session_) {
      // Only the switcher's thread starts sessions, and it polls the socket only between its turns,
      // so the old descriptor is never closed under a wait.
      if (auto fresh = socket_->reopen()) {
        socket_ = std::move(*fresh);
      } else {
        report_("Could not open a new socket for the ATEM at " + host_ + ": " + fresh.error() +
                "; the new session goes out from the old one.");
      }
    }
    socket_has_session_ = true;
  }
  for (const auto& d : out.datagrams) socket_->send(d);
}

void AtemSwitcher::handle_notices(const std::vector<ClientNotice>& notices) {
  bool connection_changed = false;
  for (const auto& n : notices) {
    switch (n.kind) {
      case ClientNotice::Kind::Refused:
        // Reported once per run of refusals, since the client keeps trying; a successful
        // connection arms the report again.
        if (!refused_reported_)
          report_("The ATEM at " + host_ + " refused the connection: " + n.text +
                  ". Close another control panel or program connected to it; trying again.");
        refused_reported_ = true;
        break;
      case ClientNotice::Kind::Connected:
        refused_reported_ = false;
        connection_changed = true;
        break;
      case ClientNotice::Kind::Disconnected:
        report_("Lost the connection to the ATEM at " + host_ + ": " + n.text + "; reconnecting.");
        connection_changed = true;
        break;
    }
  }
  if (!connection_changed) return;
  // Read once after all notices, so a drop and reconnect in one batch give a single call with the
  // latest state. status takes and releases mutex_ before listener_mutex_ is locked, so the two
  // are never held together here.
  const SwitcherStatus now = status();
  std::lock_guard lock(listener_mutex_);
  // Called under listener_mutex_, so the listener must not call set_connection_listener, which
  // would hang. In return, once that function returns, the old listener is no longer running.
  if (listener_ && !stopping_) listener_(now);
}

SwitcherStatus AtemSwitcher::status_locked() const {
  SwitcherStatus s;
  // The mode is the same whether or not the session is up; only connection tells the two apart.
  s.mode = "connected";
  s.connection = client_.connected() ? "connected" : "connecting";
  if (client_.connected()) {
    if (client_.model().product()) s.product_identifier = client_.model().product()->name;
    s.connected_host = host_;
  }
  return s;
}

SwitcherStatus AtemSwitcher::status() const {
  std::lock_guard lock(mutex_);
  return status_locked();
}

int AtemSwitcher::super_source_count() const {
  std::lock_guard lock(mutex_);
  return client_.connected() ? client_.model().super_source_count() : 0;
}

// nullopt while disconnected, so boxes from an earlier session are not taken for current ones.
std::optional<SuperSourceBoxes> AtemSwitcher::boxes(int engine) const {
  std::lock_guard lock(mutex_);
  if (!client_.connected()) return std::nullopt;
  return client_.model().boxes(engine);
}

std::optional<ReportedBoxes> AtemSwitcher::reported_boxes(int engine) const {
  std::lock_guard lock(mutex_);
  if (!client_.connected()) return std::nullopt;
  return client_.model().reported_boxes(engine);
}

SwitcherIdentity AtemSwitcher::identity() const {
  std::lock_guard lock(mutex_);
  SwitcherIdentity id;
  if (!client_.connected()) return id;
  if (const auto v = client_.model().version()) id.protocol_version = protocol_version_text(*v);
  if (const auto& p = client_.model().product()) id.model_id = p->model;
  return id;
}

std::vector<SwitcherInput> AtemSwitcher::inputs() const {
  std::lock_guard lock(mutex_);
  std::vector<SwitcherInput> out;
  if (!client_.connected()) return out;
  for (const auto& i : client_.model().inputs()) out.push_back({i.id, i.short_name, i.long_name, i.availability});
  return out;
}

Status AtemSwitcher::apply_frame(int engine, const FrameChanges& changes) {
  std::lock_guard lock(mutex_);
  Status status = client_.submit_frame(engine, changes, Clock::now());
  // Sent from the caller's thread at once, so that the frame leaves on the scheduler's beat.
  send_outgoing_locked();
  // The switcher's thread may be asleep until a later deadline than this packet's resend: without a
  // wake, a lost frame would hold its engine up until the next keep-alive instead of ~60 ms.
  wake_.wake();
  return status;
}

void AtemSwitcher::hold_frames() {
  std::lock_guard lock(mutex_);
  client_.hold_frames();
}

// Releasing can put held frames in the outbox, so it sends and wakes as apply_frame does;
// hold_frames needs neither.
void AtemSwitcher::release_frames() {
  std::lock_guard lock(mutex_);
  client_.release_frames(Clock::now());
  send_outgoing_locked();
  wake_.wake();
}

Status AtemSwitcher::wait_frames_delivered(int engine, TimePoint deadline) {
  std::unique_lock lock(mutex_);
  // A lost frame counts as settled too, so a dropped connection ends the wait before the deadline.
  const auto settled = [&] { return client_.frame_delivery(engine) != FrameDelivery::Waiting; };
  // Gives up mutex_ while asleep, which lets the switcher's thread receive the confirmation. The
  // state is read again below, because the wait also ends at the deadline.
  client_changed_.wait_until(lock, deadline, settled);
  switch (client_.frame_delivery(engine)) {
    case FrameDelivery::Delivered:
      return success();
    case FrameDelivery::Lost:
      return Error{"The connection to the ATEM switcher dropped before it confirmed the last frame."};
    case FrameDelivery::Waiting:
      break;
  }
  return Error{"The ATEM switcher did not confirm the last frame in time."};
}

void AtemSwitcher::set_connection_listener(std::function<void(const SwitcherStatus&)> listener) {
  std::lock_guard lock(listener_mutex_);
  listener_ = std::move(listener);
}

std::optional<std::vector<MacroSlot>> AtemSwitcher::macro_pool() const {
  std::lock_guard lock(mutex_);
  if (!client_.connected()) return std::nullopt;
  return client_.model().macro_pool();
}

Outcome<MacroSlot> AtemSwitcher::store_macro(const MacroUpload& upload, TimePoint deadline) {
  std::unique_lock lock(mutex_);
  // A refusal at the start returns at once, with nothing sent and no upload to wait for.
  if (auto refused = client_.start_macro_upload(upload, Clock::now())) return *refused;
  send_outgoing_locked();
  wake_.wake();
  client_changed_.wait_until(lock, deadline, [&] { return client_.macro_upload_finished(); });
  if (!client_.macro_upload_finished()) {
    // Gives the timed-out upload an outcome, which the dereference at the end needs. The lock has
    // been held since the wait ended, so a late answer cannot slip in between.
    client_.abandon_macro_upload(
        Refusal{RefusalKind::Unreachable, "The ATEM switcher stopped answering while the macro was being stored in " +
                                              macro_slot_text(upload.index) + "; look at the slot on the switcher before storing it again."},
        Clock::now());
    send_outgoing_locked();
    wake_.wake();
  }
  return *client_.take_macro_upload_outcome();
}

std::optional<Refusal> AtemSwitcher::run_macro(int index) {
  std::lock_guard lock(mutex_);
  auto refused = client_.run_macro(index, Clock::now());
  send_outgoing_locked();
  wake_.wake();
  return refused;
}

std::unique_ptr<Switcher> make_atem_switcher(std::string host, Reporter report) {
  // The port is read first, because report is moved into the switcher on the next line.
  const std::uint16_t port = atem_port_from_environment(report);
  return std::make_unique<AtemSwitcher>(std::move(host), port, std::move(report));
}

}  // namespace orvanta::daemon::atem
