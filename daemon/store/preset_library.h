#pragma once
// The preset library: records in library order, kept in one file so that a whole-library replacement
// or a new order is one atomic write. A new record goes first; a whole library or a new order given
// by a client is kept as given. Every change is written
// before it is made visible; a failed write changes nothing. A change that would take the file past
// kMaxLibraryBytes is refused (TooLarge) before anything is written.
//
// Readers get the library as it is (a snapshot, see presets/library_snapshot.h) and copy nothing; a
// change copies the list of shared records and makes only the record it changes.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/result.h"
#include "model/json.h"
#include "model/refusal.h"
#include "model/reporter.h"
#include "presets/library_snapshot.h"

namespace orvanta::daemon {

// What the last start could not read. Records are set aside one by one into a file of their own; a
// file that is not a library at all is moved aside whole.
struct LibrarySetAside {
  std::optional<std::filesystem::path> path;  // none: it could not be kept apart and was left in place
  std::optional<std::size_t> presets;         // none: the whole file
  std::string reason;                         // the first record's problem, or the whole file's
};

// A change that was stored, or why not: TooLarge past the bound, Failed when the write failed.
using Stored = Outcome<std::monostate>;

class PresetLibrary {
 public:
  PresetLibrary(std::filesystem::path file, Reporter report);

  void load();
  std::optional<LibrarySetAside> set_aside() const;

  // The library as it is now; a later change leaves this snapshot as it was.
  Library all() const;
  // The stored record with that id; null when there is none.
  PresetRecord find(const std::string& id) const;

  Stored add_front(Json record);
  // Applies `change` to the stored record with that id; null when there is no such record.
  Outcome<PresetRecord> update(const std::string& id, const std::function<Json(const Json&)>& change);
  // False when there was no such record.
  Result<bool> remove(const std::string& id);
  Stored replace_all(std::vector<Json> records);
  // The stored records in the order of `ids`, which must name each of them once; the refusal says
  // which id does not fit (Invalid) or why the write failed (Failed).
  Outcome<PresetRecords> reorder(const std::vector<std::string>& ids);

 private:
  // Writes `records` unless they would grow the file past the bound; on success, the file's size.
  Outcome<std::size_t> persist(const PresetRecords& records) const;
  void publish(PresetRecords records, std::size_t bytes);
  // Keeps the records of the file that cannot be read apart, beside it, and writes the rest back.
  LibrarySetAside set_aside_records(const PresetRecords& readable, const Json& unreadable,
                                    const std::vector<std::string>& problems);

  std::filesystem::path file_;
  Reporter report_;
  // Writers take turns on write_mutex_ for the whole read-change-write, so none loses another's
  // change; mutex_ is held only to hand out or swap the snapshot, so reads never wait for a disk sync.
  std::mutex write_mutex_;
  mutable std::mutex mutex_;
  Library library_ = std::make_shared<const LibrarySnapshot>();
  std::size_t stored_bytes_ = 0;              // of the file as last written or read; guarded by write_mutex_
  std::optional<LibrarySetAside> set_aside_;  // guarded by mutex_
};

}  // namespace orvanta::daemon
