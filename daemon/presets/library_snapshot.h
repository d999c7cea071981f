#pragma once
// The preset library as readers see it: records shared between every snapshot that holds them and
// never changed once made, so a read copies nothing and a change makes only the record it changes.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/json.h"

namespace orvanta::daemon {

using PresetRecord = std::shared_ptr<const Json>;
using PresetRecords = std::vector<PresetRecord>;

// The library as one change left it. `version` grows with every change made visible, so anything
// made from a snapshot can tell whether a newer one has replaced it.
struct LibrarySnapshot {
  std::uint64_t version = 0;
  PresetRecords records;
  // Each record by its id, so that reading one preset does not walk the library.
  std::unordered_map<std::string, PresetRecord> by_id;
};
using Library = std::shared_ptr<const LibrarySnapshot>;

inline PresetRecords shared_records(std::vector<Json> records) {
  PresetRecords shared;
  shared.reserve(records.size());
  for (auto& record : records) shared.push_back(std::make_shared<const Json>(std::move(record)));
  return shared;
}

}  // namespace orvanta::daemon
