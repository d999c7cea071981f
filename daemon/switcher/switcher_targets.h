#pragma once
// Which switcher the service drives: the mock always exists; a real ATEM replaces it as the target
// while connected to a host. The mock stays reachable for recalls with `live` false.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "switcher/mock_switcher.h"
#include "switcher/switcher.h"

namespace orvanta::daemon {

using AtemFactory = std::function<std::unique_ptr<Switcher>(const std::string& host)>;

class SwitcherTargets {
 public:
  // `atem` makes the real switcher for a host.
  SwitcherTargets(std::shared_ptr<MockSwitcher> mock, AtemFactory atem);

  std::shared_ptr<Switcher> current() const;
  const std::shared_ptr<MockSwitcher>& mock() const { return mock_; }
  bool current_is_mock() const;

  // An empty host goes back to the mock. The old target is dropped once nothing uses it.
  Status connect(const std::string& host);

  // Told about connection changes of the current real switcher (never about an old one).
  void set_connection_listener(std::function<void(const SwitcherStatus&)> listener);

 private:
  bool is_current(const Switcher* switcher) const;

  std::shared_ptr<MockSwitcher> mock_;
  AtemFactory atem_factory_;
  mutable std::mutex mutex_;
  std::shared_ptr<Switcher> current_;
  std::shared_ptr<std::function<void(const SwitcherStatus&)>> listener_;
};

}  // namespace orvanta::daemon
