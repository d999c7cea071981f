/*
 * Judges preset JSON and builds the records that are stored. Request bodies pass through the
 * validators first; the record builders then assume a checked body and do not test it again. Whole
 * libraries go through `check_library_record` one entry at a time, with a shared set of ids to
 * find duplicates: `validate_library` stops at the first failure, while `split_readable` sorts
 * every entry into readable or not. Validators return an error text and leave the JSON untouched.
 */
#include "presets/preset_records.h"

#include <set>

#include "model/box_json.h"
#include "model/clock_text.h"

namespace orvanta::daemon {
namespace {

// Every spelling of the grid count that is checked when present; null counts as absent.
constexpr const char* kGridCounts[] = {"widescreenGridSubdivisions", "squareGridSubdivisions", "gridSubdivisions"};
// Members the service sets itself; a body cannot choose them.
constexpr const char* kServiceMembers[] = {"schemaVersion", "id", "createdAt", "updatedAt", "source"};

bool is_service_member(const std::string& key) {
  for (const char* m : kServiceMembers) {
    if (key == m) return true;
  }
  return false;
}

// UTF-8 lead bytes; a continuation byte is not a character of its own.
std::size_t character_count(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

// Judges length alone: a missing or non-text name passes here and is left to
// `validate_name_and_grid`. Exactly 200 characters pass, 201 do not, and an accented letter
// encoded as one code point counts once however many bytes it takes.
Status check_new_preset_name(const Json& body) {
  if (body.is_object() && body.contains("name") && body["name"].is_string() &&
      character_count(body["name"].get_ref<const std::string&>()) > kMaxPresetNameCharacters) {
    return Error{"Preset name is too long"};
  }
  return {};
}

Status validate_name_and_grid(const Json& body) {
  if (!body.is_object()) return Error{"The request body must be a JSON object."};
  if (!body.contains("name") || !body["name"].is_string()) return Error{"A preset needs a name (text)."};
  for (const char* member : kGridCounts) {
    if (!body.contains(member) || body[member].is_null()) continue;
    const auto n = whole_number(body[member]);
    if (!n || *n < 1) return Error{std::string("The grid setting ") + member + " must be a positive whole number."};
  }
  if (body.contains("squareGrid") && !body["squareGrid"].is_null() && !body["squareGrid"].is_boolean()) {
    return Error{"The grid setting squareGrid must be true or false."};
  }
  return {};
}

// The layout is parsed just to learn whether it is valid; the result is dropped and the record
// keeps the JSON as sent. Motion is checked here only for being an object, its contents by
// `validate_preset_motion`.
Status validate_preset_body(const Json& body) {
  if (auto s = validate_name_and_grid(body); !s) return s;
  if (!body.contains("superSource") || body["superSource"].is_null()) {
    return Error{"A preset needs a layout (superSource)."};
  }
  if (auto boxes = parse_super_source(body["superSource"]); !boxes) return Error{boxes.error()};
  if (body.contains("motion") && !body["motion"].is_null() && !body["motion"].is_object()) {
    return Error{"The motion settings (motion) must be an object."};
  }
  return {};
}

// An absent `motion` passes at once, while a null one still goes to the parser.
Status validate_preset_motion(const Json& body, motion::UnknownNames unknown_names) {
  if (!body.is_object() || !body.contains("motion")) return {};
  if (auto motion = motion::parse_motion(body["motion"], unknown_names); !motion) return Error{motion.error()};
  return {};
}

motion::UnknownNames update_motion_names(const Json* stored, const Json& body) {
  // Compares the whole motion value, so changing a single setting brings back the strict check for
  // all names in it.
  const bool carried_back = stored && stored->is_object() && stored->contains("motion") && body.is_object() &&
                            body.contains("motion") && (*stored)["motion"] == body["motion"];
  return carried_back ? motion::UnknownNames::MeanDefault : motion::UnknownNames::Refuse;
}

// The messages written here have no subject, because `check_library_record` puts one in front:
// "Preset 3" and "needs an id (text)".
Status validate_full_record(const Json& record) {
  if (!record.is_object()) return Error{"must be a JSON object"};
  // A missing version is accepted; one that is not a whole number yields no value, which differs
  // from 1 and is refused.
  if (record.contains("schemaVersion") && whole_number(record["schemaVersion"]) != kPresetSchemaVersion) {
    return Error{"has a schemaVersion other than 1"};
  }
  if (!record.contains("id") || !record["id"].is_string() || record["id"].get<std::string>().empty()) {
    return Error{"needs an id (text)"};
  }
  for (const char* t : {"createdAt", "updatedAt"}) {
    if (record.contains(t) && !record[t].is_string() && !record[t].is_null()) {
      return Error{std::string("has a ") + t + " that is not text"};
    }
  }
  if (record.contains("source") && !record["source"].is_object() && !record["source"].is_null()) {
    return Error{"has a source that is not an object"};
  }
  if (auto s = validate_preset_body(record); !s) return s;
  return {};
}

Status check_library_record(const Json& record, std::size_t index, std::set<std::string>& ids) {
  const std::string which = "Preset " + std::to_string(index + 1);
  if (auto s = validate_full_record(record); !s) return Error{which + " " + s.error()};
  const auto id = record["id"].get<std::string>();
  // A preset is reached at presets/{id}, and the address is decoded before it is matched, so an id
  // holding a "/" could be stored but never read, renamed or deleted again.
  if (id.find('/') != std::string::npos) {
    return Error{which + " (" + record["name"].get<std::string>() + ") has the id " + id +
                 ", which holds a \"/\"; such a preset could never be loaded, renamed or deleted."};
  }
  // The id is claimed last, after every other check, so a rejected record does not block a later
  // valid one with the same id.
  if (!ids.insert(id).second) return Error{which + " has the same id as an earlier preset."};
  return {};
}

Status validate_library(const Json& presets) {
  if (!presets.is_array()) return Error{"The request must hold a list of presets (presets)."};
  std::set<std::string> ids;
  for (size_t i = 0; i < presets.size(); ++i) {
    if (auto s = check_library_record(presets[i], i, ids); !s) return s;
  }
  return {};
}

// Expects an array, as it does not check for one itself. `unreadable` and `problems` are filled
// together, which keeps their indexes matched.
LibrarySplit split_readable(const Json& presets) {
  LibrarySplit split;
  std::set<std::string> ids;
  for (size_t i = 0; i < presets.size(); ++i) {
    if (auto s = check_library_record(presets[i], i, ids); !s) {
      split.unreadable.push_back(presets[i]);
      split.problems.push_back(s.error());
    } else {
      split.readable.push_back(presets[i]);
    }
  }
  return split;
}

Json preset_source(const std::string& mode, const Json& product_identifier) {
  Json source = Json::object();
  source["mode"] = mode;
  source["productIdentifier"] = product_identifier;
  source["apiVersion"] = nullptr;
  return source;
}

// The body must be an object with a `name`. Known members are placed first, and the loop at the
// end adds the rest without overwriting them.
Json new_preset_record(const Json& body, const Json& source) {
  const std::string now = iso_utc_now();
  Json record = Json::object();
  record["schemaVersion"] = kPresetSchemaVersion;
  record["id"] = uuid_v4();
  record["name"] = body["name"];
  record["createdAt"] = now;
  record["updatedAt"] = now;
  record["source"] = source;
  for (const char* member : {"widescreenGridSubdivisions", "squareGridSubdivisions", "squareGrid"}) {
    if (body.contains(member) && !body[member].is_null()) record[member] = body[member];
  }
  // Optional because a capture body has no layout; `preset_summary` needs one in the finished
  // record.
  if (body.contains("superSource")) record["superSource"] = body["superSource"];
  if (body.contains("motion") && !body["motion"].is_null()) record["motion"] = body["motion"];
  for (const auto& [key, value] : body.items()) {
    // Motion is excluded by name, since a null one skipped above would otherwise be copied in
    // here.
    if (!record.contains(key) && !is_service_member(key) && key != "motion") record[key] = value;
  }
  return record;
}

// Members are replaced whole, not merged: a body's `superSource` takes the place of the entire
// stored layout. Members the body leaves out stay as stored.
Json updated_preset_record(const Json& stored, const Json& body) {
  Json record = stored;
  for (const auto& [key, value] : body.items()) {
    if (is_service_member(key)) continue;
    // Null is treated like an absent motion, so it does not erase the stored one.
    if (key == "motion" && value.is_null()) continue;
    record[key] = value;
  }
  record["updatedAt"] = iso_utc_now();
  return record;
}

// Missing members become null, but a record without `superSource.boxes` makes `at` throw, so pass
// only validated records with a layout.
Json preset_summary(const Json& record) {
  Json summary = Json::object();
  for (const char* member : {"id", "name", "createdAt", "source"}) {
    summary[member] = record.contains(member) ? record[member] : Json(nullptr);
  }
  summary["boxes"] = record.at("superSource").at("boxes");
  return summary;
}

}  // namespace orvanta::daemon
