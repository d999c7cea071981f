#pragma once
// The library's order as a client sends it: the id of every stored preset, each once, first to last.
// Pure rules; the store applies them under its write lock, so the check and the change see the same
// library.
#include <string>
#include <vector>

#include "common/result.h"
#include "model/json.h"
#include "presets/library_snapshot.h"

namespace orvanta::daemon {

// The ids of a body's `presetIds`: a list of texts, none twice.
Result<std::vector<std::string>> read_preset_order(const Json& body);

// The records in the order `ids` gives. Refused, with a sentence naming the first misfit, unless the
// ids are exactly the records' ids: a client working from an older list must not drop or invent a
// preset by reordering.
Result<PresetRecords> records_in_order(const PresetRecords& records, const std::vector<std::string>& ids);

}  // namespace orvanta::daemon
