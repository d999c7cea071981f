/*
 * Keeps one switcher target behind mutex_ and swaps it between the mock and a switcher made by the
 * factory. Callers get a shared_ptr copy from current(), so a target still in use outlives its
 * replacement. The listener has to be set before connect, because connect gives the new switcher
 * the listener held at that moment.
 */
#include "switcher/switcher_targets.h"

#include "store/service_settings.h"

namespace orvanta::daemon {

SwitcherTargets::SwitcherTargets(std::shared_ptr<MockSwitcher> mock, AtemFactory atem)
    : mock_(std::move(mock)), atem_factory_(std::move(atem)), current_(mock_) {}

std::shared_ptr<Switcher> SwitcherTargets::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

bool SwitcherTargets::is_current(const Switcher* switcher) const {
  std::lock_guard lock(mutex_);
  return current_.get() == switcher;
}

bool SwitcherTargets::current_is_mock() const {
  std::lock_guard lock(mutex_);
  return current_ == mock_;
}

void SwitcherTargets::set_connection_listener(std::function<void(const SwitcherStatus&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::make_shared<std::function<void(const SwitcherStatus&)>>(std::move(listener));
}

Status SwitcherTargets::connect(const std::string& host) {
  if (host.empty()) {
    std::shared_ptr<Switcher> old;
    {
      std::lock_guard lock(mutex_);
      old = std::exchange(current_, mock_);
    }
    return {};  // `old` goes here, outside the lock: its destructor may wait for its own thread
  }
  // This check and the next one return before current_ is touched, so a failed connect leaves the
  // old target in use.
  if (!is_ipv4_address(host)) {
    return Error{"The ATEM address \"" + host + "\" is not an IPv4 address such as 192.168.10.240."};
  }
  std::shared_ptr<Switcher> next = atem_factory_(host);
  if (!next) return Error{"Could not start the connection to the ATEM at " + host + "."};

  // Compared by address, never locked: holding a reference on the switcher's own thread could make
  // that thread run the switcher's destructor.
  const Switcher* raw = next.get();
  std::shared_ptr<std::function<void(const SwitcherStatus&)>> listener;
  {
    std::lock_guard lock(mutex_);
    listener = listener_;
  }
  next->set_connection_listener([this, raw, listener](const SwitcherStatus& status) {
    if (!listener || !is_current(raw)) return;
    (*listener)(status);
  });
  std::shared_ptr<Switcher> old;
  {
    std::lock_guard lock(mutex_);
    // `old` outlives the lock here too: its thread may be in is_current waiting for mutex_, and a
    // destructor joining that thread under the lock would deadlock.
    old = std::exchange(current_, next);
  }
  return {};
}

}  // namespace orvanta::daemon
