#pragma once
// Pure rules for PresetRecord: what a request must hold, how a record is made, updated, summarised.
// Members the service does not know are kept as they came.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/result.h"
#include "model/json.h"
#include "motion/motion.h"

namespace orvanta::daemon {

inline constexpr int kPresetSchemaVersion = 1;

// Checks the members sent with POST and PUT presets/{id}: `name`, `superSource` (required), `motion`,
// and the grid members. Nothing else is judged.
Status validate_preset_body(const Json& body);

// Checks that a body's `motion` (absent or null: the defaults) is one a recall can play, so a stored
// preset never fails later when Companion recalls it. Loading a stored library does not ask this.
// A single preset is refused for a name the service does not know; a whole library being put in
// place takes such names as its stored file would.
Status validate_preset_motion(const Json& body, motion::UnknownNames unknown_names);

// How PUT presets/{id} judges the names in its body's motion: strictly, unless the body carries the
// stored preset's own motion back unchanged, as a rename does; a show opened earlier may have
// brought names into it that no request could, and renaming must not fail on them. `stored` is null
// when there is no such preset.
motion::UnknownNames update_motion_names(const Json* stored, const Json& body);

// Checks `name` and the grid members only (capture sends no layout).
Status validate_name_and_grid(const Json& body);

// Names longer than this (in characters) are refused when a preset is created, captured or updated,
// and when a whole library is put in place. A stored library keeps what it holds, so old files
// still load.
inline constexpr std::size_t kMaxPresetNameCharacters = 200;
Status check_new_preset_name(const Json& body);

// A full stored record as PUT presets sends it.
Status validate_full_record(const Json& record);

// Checks every record, that no id appears twice and that every id can be put into an address; the
// message names the record (1-based).
Status validate_library(const Json& presets);

// One record of a library at `index` (0-based) by the rules of validate_library; `ids` holds the ids
// of the records before it that passed, and gains this one's when it passes.
Status check_library_record(const Json& record, std::size_t index, std::set<std::string>& ids);

// A stored library read record by record: the ones validate_library would accept, in order, and the
// others with why each was not (a later record with an id already seen is the one left out).
struct LibrarySplit {
  std::vector<Json> readable;
  std::vector<Json> unreadable;
  std::vector<std::string> problems;  // one for each of `unreadable`, in the same order
};
LibrarySplit split_readable(const Json& presets);

// `source` for a record made now on a switcher in that mode.
Json preset_source(const std::string& mode, const Json& product_identifier);

// A new record from a validated body: schemaVersion, a fresh id, both times now, `source`.
Json new_preset_record(const Json& body, const Json& source);

// The stored record with the body's members laid over it: the id, createdAt and source stay, updatedAt
// becomes now, and a body without `motion` keeps the stored motion.
Json updated_preset_record(const Json& stored, const Json& body);

Json preset_summary(const Json& record);

}  // namespace orvanta::daemon
