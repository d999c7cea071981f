#pragma once
// BoxRecord / SuperSourceRecord on the wire <-> BoxState, with the checks a request must pass.
// Messages name boxes 1..4 as the user sees them.
#include "model/json.h"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "model/box_state.h"

namespace orvanta::daemon {

// A whole number held by a JSON number (30 and 30.0 both count); none for anything else.
std::optional<long long> whole_number(const Json& value);

struct BoxEntry {
  int id = 0;  // 0..3
  BoxState state;
};

// One BoxRecord, in either crop form (four crop members or a nested `crop` object).
Result<BoxEntry> parse_box_record(const Json& record);

// A SuperSourceRecord: an object whose `boxes` holds 1..4 BoxRecords with distinct ids.
Result<std::vector<BoxEntry>> parse_super_source(const Json& super_source);

Json box_record_json(int id, const BoxState& box);
Json boxes_json(const SuperSourceBoxes& boxes);

// The four boxes of a stored layout over `base`: boxes the layout does not name keep base's state.
SuperSourceBoxes overlay_boxes(const SuperSourceBoxes& base, const std::vector<BoxEntry>& entries);

}  // namespace orvanta::daemon
