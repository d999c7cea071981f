#pragma once
// Which SuperSource engine a request names, and why a recall or capture cannot use it on the
// target switcher, in the user's words.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "model/box_json.h"
#include "model/json.h"
#include "model/refusal.h"
#include "switcher/switcher.h"

namespace orvanta::daemon {

// Engine ids a request may name: far more than any switcher has, and small enough that the
// engine's number in a sentence (id + 1) cannot overflow.
inline constexpr int kMaxSuperSourceId = 15;

// The `superSourceId` member of a recall or capture body: 0 when absent or null.
inline Result<int> super_source_id_of(const Json& body) {
  if (!body.contains("superSourceId") || body["superSourceId"].is_null()) return 0;
  const auto id = whole_number(body["superSourceId"]);
  if (!id || *id < 0 || *id > kMaxSuperSourceId) {
    return Error{"The SuperSource engine (superSourceId) must be a whole number such as 0 or 1."};
  }
  return static_cast<int>(*id);
}

inline std::optional<Refusal> engine_refusal(const Switcher& switcher, int engine) {
  const int count = switcher.super_source_count();
  if (engine < count) return std::nullopt;
  const SwitcherStatus status = switcher.status();
  // A switcher still connecting has reported no SuperSources yet; saying it has none would mislead.
  if (status.connection != "connected") return Refusal{RefusalKind::NotReady, "The switcher is not connected yet."};
  return Refusal{RefusalKind::Invalid, "SuperSource " + std::to_string(engine + 1) +
                                           " is not available on this switcher" +
                                           (count > 0 ? " (it has " + std::to_string(count) + ")." : ".")};
}

// The boxes of an engine the switcher has but has not reported yet.
inline Refusal state_unavailable(int engine) {
  return Refusal{RefusalKind::NotReady, "SuperSource " + std::to_string(engine + 1) + " state is unavailable"};
}

// The first box of `target` whose source the switcher does not allow in a SuperSource box, as a
// refusal naming the box and the source. Black (0) is always allowed; a switcher that has listed no
// inputs cannot be judged, so nothing is refused.
inline std::optional<Refusal> box_source_refusal(const std::vector<SwitcherInput>& inputs,
                                                 const std::vector<BoxEntry>& target) {
  if (inputs.empty()) return std::nullopt;
  for (const BoxEntry& box : target) {
    const int source = box.state.source;
    if (source == 0) continue;
    const auto input = std::find_if(inputs.begin(), inputs.end(), [&](const SwitcherInput& i) { return i.id == source; });
    const std::string head = "Box " + std::to_string(box.id + 1) + " cannot show input " + std::to_string(source);
    if (input == inputs.end()) return Refusal{RefusalKind::Invalid, head + ": the switcher has no such input."};
    if (input->availability & availability::kSuperSourceBox) continue;
    const std::string& name = !input->long_name.empty() ? input->long_name : input->short_name;
    return Refusal{RefusalKind::Invalid, head + (name.empty() ? "" : " (" + name + ")") +
                                             ": the switcher does not allow it as a SuperSource box source."};
  }
  return std::nullopt;
}

}  // namespace orvanta::daemon
