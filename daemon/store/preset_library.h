#pragma once
// The preset library: records in library order, kept in one file so that a whole-library replacement
// or a new order is one atomic write. A new record goes first; a whole library or a new order given
// by a client is kept as given. Every change is written
// before it is made visible; a failed write changes nothing.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "model/json.h"
#include "model/refusal.h"
#include "model/reporter.h"

namespace orvanta::daemon {

class PresetLibrary {
 public:
  PresetLibrary(std::filesystem::path file, Reporter report);

  void load();

  std::vector<Json> all() const;
  std::optional<Json> find(const std::string& id) const;

  Status add_front(const Json& record);
  // Applies `change` to the stored record with that id; none when there is no such record.
  Result<std::optional<Json>> update(const std::string& id, const std::function<Json(const Json&)>& change);
  // False when there was no such record.
  Result<bool> remove(const std::string& id);
  Status replace_all(std::vector<Json> records);
  // The stored records in the order of `ids`, which must name each of them once; the refusal says
  // which id does not fit (Invalid) or why the write failed (Failed).
  Outcome<std::vector<Json>> reorder(const std::vector<std::string>& ids);

 private:
  Status persist(const std::vector<Json>& records) const;
  void publish(std::vector<Json> records);

  std::filesystem::path file_;
  Reporter report_;
  // Writers take turns on write_mutex_ for the whole read-change-write, so none loses another's
  // change; mutex_ is held only to copy or swap the list, so reads never wait for a disk sync.
  std::mutex write_mutex_;
  mutable std::mutex mutex_;
  std::vector<Json> records_;
};

}  // namespace orvanta::daemon
