/*
 * Checks a client's new preset order and applies it to the library's records. `read_preset_order`
 * turns the request into a list of distinct ids, which `records_in_order` then matches against the
 * stored records, sharing them rather than copying their JSON.
 */
#include "presets/library_order.h"

#include <map>
#include <set>

namespace orvanta::daemon {

Result<std::vector<std::string>> read_preset_order(const Json& body) {
  if (!body.is_object() || !body.contains("presetIds") || !body["presetIds"].is_array()) {
    return Error{"The request must hold the id of every preset in the new order (presetIds)."};
  }
  const Json& given = body["presetIds"];
  std::vector<std::string> ids;
  ids.reserve(given.size());
  std::set<std::string> seen;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (!given[i].is_string()) return Error{"Entry " + std::to_string(i + 1) + " of the new order is not a preset id."};
    std::string id = given[i].get<std::string>();
    // `insert` reports whether the id was new, so a repeat is caught here, with a clearer message
    // than the lookup in `records_in_order` would give.
    if (!seen.insert(id).second) return Error{"The new order names the preset " + id + " more than once."};
    ids.push_back(std::move(id));
  }
  return ids;
}

namespace {

// A missing or non-text id becomes an empty string instead of throwing.
std::string id_of(const Json& record) {
  const auto it = record.find("id");
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string described(const Json& record) {
  const auto name = record.find("name");
  const std::string id = id_of(record);
  if (name == record.end() || !name->is_string()) return id;
  return "\"" + name->get<std::string>() + "\" (" + id + ")";
}

}  // namespace

Result<PresetRecords> records_in_order(const PresetRecords& records, const std::vector<std::string>& ids) {
  std::map<std::string, const PresetRecord*> by_id;
  // The map points into `records`, which must stay unchanged while it is in use.
  for (const auto& record : records) by_id.emplace(id_of(*record), &record);
  PresetRecords ordered;
  ordered.reserve(ids.size());
  for (const auto& id : ids) {
    const auto found = by_id.find(id);
    if (found == by_id.end()) return Error{"The new order names " + id + ", which is not a preset of the library."};
    ordered.push_back(*found->second);
    // Removing each match leaves just the unnamed records, and makes a repeated id fail the lookup
    // above.
    by_id.erase(found);
  }
  // What is left was not named; the first in library order is the one reported.
  for (const auto& record : records) {
    if (by_id.count(id_of(*record)) != 0) {
      return Error{"The new order leaves out the preset " + described(*record) +
                   "; it must name every preset of the library once."};
    }
  }
  return ordered;
}

}  // namespace orvanta::daemon
