// GET switcher/macros and POST switcher/macros/{index}/run: the connected switcher's macro pool.
#include <charconv>

#include "http/api_context.h"
#include "http/json_reply.h"

namespace orvanta::daemon::http {
namespace {

// Slot numbers a request may name: far more than any switcher has, and small enough for a sentence.
constexpr int kMaxMacroIndex = 9999;

std::optional<int> macro_index_of(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 0 || value > kMaxMacroIndex) return std::nullopt;
  return value;
}

}  // namespace

void run_switcher_macro(Answer& res, ApiContext& ctx, const std::string& index_text) {
  const auto index = macro_index_of(index_text);
  if (!index) return reply_error(res, 400, "The macro slot (index) must be a whole number counted from 0, such as 4 for slot 5.");
  const std::shared_ptr<Switcher> switcher = ctx.targets.current();
  const auto pool = switcher->macro_pool();
  if (!pool) return reply_refusal(res, macro_pool_missing(*switcher));
  if (*index >= static_cast<int>(pool->size())) {
    return reply_error(res, 400, "This switcher has macro slots 1 to " + std::to_string(pool->size()) + "; there is no " + macro_slot_text(*index) + ".");
  }
  const MacroSlot& slot = (*pool)[static_cast<std::size_t>(*index)];
  if (!slot.used) return reply_error(res, 404, "Macro " + macro_slot_text(*index) + " is empty: there is nothing to run.");
  if (auto refused = switcher->run_macro(*index)) return reply_refusal(res, *refused);
  // The macro plays on the switcher at its own pace; the answer says only that it has started.
  Json answer = macro_slot_json(slot);
  answer["running"] = true;
  reply_json(res, 202, answer);
}

void install_macro_pool_routes(Router& router, ApiContext& ctx) {
  router.get(
      "/api/v1/switcher/macros", [&ctx](const Request&, Answer& res) {
        const std::shared_ptr<Switcher> switcher = ctx.targets.current();
        const auto pool = switcher->macro_pool();
        if (!pool) return reply_refusal(res, macro_pool_missing(*switcher));
        Json list = Json::array();
        for (const MacroSlot& slot : *pool) list.push_back(macro_slot_json(slot));
        Json answer = Json::object();
        answer["macros"] = std::move(list);
        reply_json(res, 200, answer);
      },
      Pace::Quick);

  router.post(R"(/api/v1/switcher/macros/([^/]+)/run)", [&ctx](const Request& req, Answer& res) {
    run_switcher_macro(res, ctx, req.matches[1]);
  });
}

}  // namespace orvanta::daemon::http
