#pragma once
// The whole service: stores, switcher targets, recalls, Companion and the two listeners, wired
// together and started in order.
#include <functional>
#include <memory>
#include <string>

#include "app/config.h"
#include "companion/editor_selection.h"
#include "http/lan_listener.h"
#include "http/api_context.h"
#include "http/api_server.h"
#include "model/reporter.h"
#include "recall/recall_service.h"
#include "store/preset_library.h"
#include "store/service_settings.h"
#include "switcher/mock_switcher.h"
#include "switcher/switcher_targets.h"

namespace orvanta::daemon {

class Service {
 public:
  Service(Config config, Reporter report);
  ~Service();

  // Loads what is stored, picks the first target and starts answering on the port.
  Status start();
  // Ends every recall, closes both listeners and saves the mock.
  void stop();

 private:
  Outcome<SwitcherStatus> connect(const std::string& host);

  Config config_;
  Reporter report_;
  SettingsStore settings_;
  PresetLibrary presets_;
  std::shared_ptr<MockSwitcher> mock_;
  SwitcherTargets targets_;
  RecallService recalls_;
  companion::EditorSelection selection_;
  std::unique_ptr<http::LanListener> lan_;
  std::unique_ptr<http::ApiContext> ctx_;
  std::unique_ptr<http::ApiServer> server_;
  bool stopped_ = false;
};

}  // namespace orvanta::daemon
