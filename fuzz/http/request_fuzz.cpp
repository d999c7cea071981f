// libFuzzer target: raw bytes as they arrive on a connection of the loopback API, read under the
// listener's limits and answered by the real route table over real stores in a temporary folder.
// Whatever arrives, the answer is well-formed HTTP: a status line, a length that matches the body.
// Recalls are left out: a valid one plays in real time for up to an hour and would only look hung.
#include <sodium.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "companion/editor_selection.h"
#include "http/api_server.h"
#include "http/lan_listener.h"
#include "http/request_guard.h"
#include "http/request_reading.h"
#include "recall/recall_service.h"
#include "store/preset_library.h"
#include "store/service_settings.h"
#include "switcher/mock_switcher.h"
#include "switcher/switcher_targets.h"

using namespace orvanta::daemon;
using namespace orvanta::daemon::http;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

struct FuzzService {
  explicit FuzzService(const std::filesystem::path& dir)
      : settings(dir / "settings.json", quiet),
        presets(dir / "presets" / "presets.json", quiet),
        mock(std::make_shared<MockSwitcher>(dir / "presets" / "mock-switcher.json", quiet, 1)),
        // No switcher is ever reached from here: every address fails to connect.
        targets(mock, [](const std::string&) { return std::unique_ptr<Switcher>(); }),
        recalls(
            targets, [this] { return settings.get().frame_rate_hz; }, quiet),
        lan(
            settings, [this](Router& router) { install_companion_routes(router, *ctx); }, quiet, 0, "127.0.0.1") {
    ctx = std::make_unique<ApiContext>(ApiContext{settings, presets, targets, recalls, selection, lan, quiet,
                                                  [this](const std::string& host) -> Outcome<SwitcherStatus> {
                                                    if (auto s = targets.connect(host); !s)
                                                      return Refusal{RefusalKind::Invalid, s.error()};
                                                    return targets.current()->status();
                                                  }});
    api = std::make_unique<ApiServer>(*ctx, default_allowed_origins());
    outer.set_pre_routing([this](const Request& request, Answer& answer) {
      if (request.path.find("recall") != std::string::npos) {
        answer.status = 404;
        answer.set_content("{}", "application/json");
        return Checked::Answered;
      }
      Request copy = request;
      answer = api->router().answer(copy);
      return Checked::Answered;
    });
  }

  static void quiet(const std::string&) {}

  SettingsStore settings;
  PresetLibrary presets;
  std::shared_ptr<MockSwitcher> mock;
  SwitcherTargets targets;
  RecallService recalls;
  companion::EditorSelection selection;
  LanListener lan;
  std::unique_ptr<ApiContext> ctx;
  std::unique_ptr<ApiServer> api;
  Router outer;
};

FuzzService* service = nullptr;

// Every answer in `out` has a status line and the body its length announces (none after a HEAD
// request, whose answer keeps the length: the next answer's status line follows at once).
void check_answers(std::string_view out) {
  while (!out.empty()) {
    if (out.substr(0, kContinueLine.size()) == kContinueLine) {
      out.remove_prefix(kContinueLine.size());
      continue;
    }
    check(out.substr(0, 9) == "HTTP/1.1 ");
    const auto head_end = out.find("\r\n\r\n");
    check(head_end != std::string_view::npos);
    const std::string_view head = out.substr(0, head_end);
    std::size_t length = 0;
    if (const auto at = head.find("\r\nContent-Length: "); at != std::string_view::npos) {
      length = std::strtoul(std::string(head.substr(at + 18)).c_str(), nullptr, 10);
    }
    out.remove_prefix(head_end + 4);
    if (out.substr(0, 9) == "HTTP/1.1 " || out.empty()) continue;
    check(out.size() >= length);
    out.remove_prefix(length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (sodium_init() < 0) std::abort();
  char pattern[] = "/tmp/orvanta-request-fuzz-XXXXXX";
  const char* dir = ::mkdtemp(pattern);
  if (dir == nullptr) std::abort();
  service = new FuzzService(dir);
  service->settings.load();
  service->presets.load();
  service->mock->load();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ListenerLimits limits;
  // Small limits, so that the fuzzer reaches them with inputs of its own size.
  limits.max_head_bytes = 2048;
  limits.max_body_bytes = 8192;
  const std::string out = answer_raw(service->outer, std::string_view(reinterpret_cast<const char*>(data), size),
                                     limits, "127.0.0.1");
  check_answers(out);
  return 0;
}
