#pragma once
// What the routes work on. Owned by the service (app/service.h); the routes only borrow it.
#include <functional>
#include <string>

#include "companion/editor_selection.h"
#include "http/lan_listener.h"
#include "http/router.h"
#include "model/refusal.h"
#include "model/reporter.h"
#include "recall/recall_service.h"
#include "store/preset_library.h"
#include "store/service_settings.h"
#include "switcher/switcher_targets.h"

namespace orvanta::daemon::http {

struct ApiContext {
  SettingsStore& settings;
  PresetLibrary& presets;
  SwitcherTargets& targets;
  RecallService& recalls;
  companion::EditorSelection& selection;
  LanListener& lan;
  Reporter report;
  // POST connection: changes the target (cancelling recalls) and remembers the host.
  std::function<Outcome<SwitcherStatus>(const std::string& host)> connect;
};

Json atem_status_json(const SwitcherStatus& status);

void install_switcher_routes(Router& router, ApiContext& ctx);
void install_preset_routes(Router& router, ApiContext& ctx);
void install_recall_routes(Router& router, ApiContext& ctx);
// GET and POST presets/{id}/macro.
void install_macro_routes(Router& router, ApiContext& ctx);
// GET switcher/macros, POST switcher/macros/{index}/run.
void install_macro_pool_routes(Router& router, ApiContext& ctx);
// Why the switcher's macro pool is not there: not connected, or not reported yet.
Refusal macro_pool_missing(const Switcher& switcher);
Json macro_slot_json(const MacroSlot& slot);
// Starts the macro in the slot `index_text` names and answers, for every route that runs macros.
void run_switcher_macro(Answer& res, ApiContext& ctx, const std::string& index_text);
// Plays a checked recall request and answers with its RecallResult, for every route that recalls.
void run_recall(Answer& res, ApiContext& ctx, const RecallRequest& request);
// The Companion routes served on both listeners.
void install_companion_routes(Router& router, ApiContext& ctx);
// GET, PUT companion/lan: only on the loopback listener.
void install_companion_lan_routes(Router& router, ApiContext& ctx);

}  // namespace orvanta::daemon::http
