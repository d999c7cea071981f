/*
 * Keeps the presets as an immutable in-memory snapshot backed by one JSON file. A change holds
 * write_mutex_ from start to end: it builds a new list from the current snapshot, persist writes
 * it, and publish swaps it in only after the write succeeded. Readers hold mutex_ just long enough
 * to copy the shared pointer, and what they hold stays unchanged afterwards. load ends in the same
 * publish, after records that cannot be read were moved out. Where both mutexes are needed,
 * write_mutex_ is taken first.
 */
#include "store/preset_library.h"

#include <algorithm>

#include "presets/library_bound.h"
#include "presets/library_file_text.h"
#include "presets/library_order.h"
#include "presets/preset_records.h"
#include "store/atomic_file.h"

namespace orvanta::daemon {
namespace fs = std::filesystem;

namespace {

std::string presets_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " preset" : " presets");
}

}  // namespace

PresetLibrary::PresetLibrary(std::filesystem::path file, Reporter report)
    : file_(std::move(file)), report_(std::move(report)) {}

// Holds write_mutex_ throughout, because set_aside_records may rewrite the file and publish sets
// stored_bytes_. With no file yet, both branches below are skipped and an empty library is
// published.
void PresetLibrary::load() {
  std::lock_guard turn(write_mutex_);
  // Only a file that holds no list at all is set aside whole; records are judged one by one below.
  auto loaded = load_json_or_set_aside(
      file_,
      [](const Json& v) -> std::string {
        if (!v.is_object() || !v.contains("presets") || !v["presets"].is_array()) return "it holds no preset list";
        return {};
      },
      report_);
  std::optional<LibrarySetAside> set_aside;
  PresetRecords readable;
  if (loaded.present) {
    auto split = split_readable(loaded.value["presets"]);
    readable = shared_records(std::move(split.readable));
    // Done before readable is moved into publish, since the records that can be read are also
    // written back to the file here.
    if (!split.unreadable.empty()) set_aside = set_aside_records(readable, Json(split.unreadable), split.problems);
  } else if (!loaded.problem.empty()) {
    // No count means the whole file was unusable; moved_to is empty too when the file could not be
    // renamed.
    set_aside = LibrarySetAside{loaded.moved_to, std::nullopt, loaded.problem};
  }
  // The size of the readable records as file text, or 0 when nothing was loaded; persist measures
  // the next change against it.
  const std::size_t bytes = loaded.present ? library_file_text(readable).size() : 0;
  publish(std::move(readable), bytes);
  // Taken only after publish has returned: publish locks mutex_ itself, and a std::mutex locked
  // twice by one thread would hang.
  std::lock_guard lock(mutex_);
  set_aside_ = std::move(set_aside);
}

// Writes the unreadable records to their own file first and only then shortens the library file,
// so a kill between the two leaves them in both files rather than in neither. problems must not be
// empty, because its first entry goes into the report and the result.
LibrarySetAside PresetLibrary::set_aside_records(const PresetRecords& readable, const Json& unreadable,
                                                 const std::vector<std::string>& problems) {
  const std::string what = presets_text(unreadable.size()) + " of " + file_.string() + " (" + problems.front() + ")";
  const fs::path aside = unreadable_path(file_);
  Json kept = Json::object();
  kept["schemaVersion"] = kPresetSchemaVersion;
  kept["problems"] = problems;
  kept["presets"] = unreadable;
  LibrarySetAside set_aside{aside, unreadable.size(), problems.front()};

  if (auto written = write_file_atomically(aside, kept.dump(2)); !written) {
    // The records cannot be written apart, so the whole file goes aside with them: none is lost.
    std::error_code ec;
    // Uses the name the failed write was meant for, now for the whole file.
    fs::rename(file_, aside, ec);
    if (ec) {
      // No path tells the caller that nothing was kept apart; load still publishes the readable
      // records.
      set_aside.path.reset();
      report_("Could not read " + what + " and could not keep them apart (" + written.error() + "; " +
              ec.message() + "); loaded the other " + presets_text(readable.size()) + " and left the file as it is.");
      return set_aside;
    }
    report_("Could not read " + what + " and could not write them apart (" + written.error() + "); moved the file to " +
            aside.string() + " and loaded the other " + presets_text(readable.size()) + ".");
    // The rename left nothing at file_, so the readable records are written there anew. A failure
    // is only reported, as they are still published from memory.
    if (auto s = write_file_atomically(file_, library_file_text(readable)); !s) {
      report_("Could not write the readable presets back: " + s.error());
    }
    return set_aside;
  }
  report_("Could not read " + what + "; kept them in " + aside.string() + " and loaded the other " +
          presets_text(readable.size()) + ".");
  // Written back now, so the next start does not set the same records aside again.
  if (auto s = write_file_atomically(file_, library_file_text(readable)); !s) {
    report_("Could not write the readable presets back, so the next start sets them aside again: " + s.error());
  }
  return set_aside;
}

std::optional<LibrarySetAside> PresetLibrary::set_aside() const {
  std::lock_guard lock(mutex_);
  return set_aside_;
}

Library PresetLibrary::all() const {
  std::lock_guard lock(mutex_);
  return library_;
}

// Searches a snapshot without holding a lock. The returned pointer shares ownership, so the record
// outlives any later change or removal.
PresetRecord PresetLibrary::find(const std::string& id) const {
  const Library library = all();
  const auto found = library->by_id.find(id);
  return found == library->by_id.end() ? nullptr : found->second;
}

// The caller must hold write_mutex_, which guards stored_bytes_, and each record must have a text
// "id". The list and index are built before mutex_ is taken, so readers wait only for the pointer
// swap.
void PresetLibrary::publish(PresetRecords records, std::size_t bytes) {
  stored_bytes_ = bytes;
  auto next = std::make_shared<LibrarySnapshot>();
  next->records = std::move(records);
  next->by_id.reserve(next->records.size());
  // Ids are unique in a stored library; were one there twice, the first would be found, as before.
  for (const auto& r : next->records) next->by_id.emplace((*r)["id"].get<std::string>(), r);
  std::lock_guard lock(mutex_);
  // Each publish, load's included, raises the version by one, so a different version means a
  // different snapshot.
  next->version = library_->version + 1;
  library_ = std::move(next);
}

// Checks the size before touching the file, so a TooLarge refusal leaves it as it was. It does not
// update stored_bytes_ itself; the caller passes the returned size to publish.
Outcome<std::size_t> PresetLibrary::persist(const PresetRecords& records) const {
  const std::string text = library_file_text(records, stored_bytes_);
  if (auto s = check_library_size(text.size(), stored_bytes_); !s) return Refusal{RefusalKind::TooLarge, s.error()};
  if (auto s = write_file_atomically(file_, text); !s) return Refusal{RefusalKind::Failed, s.error()};
  return text.size();
}

Stored PresetLibrary::add_front(Json record) {
  std::lock_guard turn(write_mutex_);
  const Library current = all();
  PresetRecords next;
  next.reserve(current->records.size() + 1);
  next.push_back(std::make_shared<const Json>(std::move(record)));
  next.insert(next.end(), current->records.begin(), current->records.end());
  const auto written = persist(next);
  if (!written) return written.refusal();
  publish(std::move(next), *written);
  return std::monostate{};
}

Outcome<PresetRecord> PresetLibrary::update(const std::string& id, const std::function<Json(const Json&)>& change) {
  std::lock_guard turn(write_mutex_);
  // Copies the list of pointers, not the records, so putting a new record at *it leaves older
  // snapshots with the old one.
  PresetRecords next = all()->records;
  auto it = std::find_if(next.begin(), next.end(), [&](const PresetRecord& r) { return (*r)["id"] == id; });
  // A null record is a success value here: an unknown id is not a refusal, and nothing is written.
  if (it == next.end()) return PresetRecord();
  *it = std::make_shared<const Json>(change(**it));
  PresetRecord result = *it;
  const auto written = persist(next);
  if (!written) return written.refusal();
  publish(std::move(next), *written);
  return result;
}

Result<bool> PresetLibrary::remove(const std::string& id) {
  std::lock_guard turn(write_mutex_);
  const Library current = all();
  PresetRecords next;
  next.reserve(current->records.size());
  std::copy_if(current->records.begin(), current->records.end(), std::back_inserter(next),
               [&](const PresetRecord& r) { return (*r)["id"] != id; });
  // An equal count means no record had the id, so the file is not rewritten and the version stays.
  if (next.size() == current->records.size()) return false;
  // A smaller library is never refused for its size, so only a failed write is left.
  const auto written = persist(next);
  if (!written) return Error{written.refusal().message};
  publish(std::move(next), *written);
  return true;
}

// Stores the records as given, without the split into readable and unreadable that load makes, so
// the caller must have checked them.
Stored PresetLibrary::replace_all(std::vector<Json> records) {
  std::lock_guard turn(write_mutex_);
  PresetRecords next = shared_records(std::move(records));
  const auto written = persist(next);
  if (!written) return written.refusal();
  publish(std::move(next), *written);
  return std::monostate{};
}

Outcome<PresetRecords> PresetLibrary::reorder(const std::vector<std::string>& ids) {
  std::lock_guard turn(write_mutex_);
  auto next = records_in_order(all()->records, ids);
  if (!next) return Refusal{RefusalKind::Invalid, next.error()};
  const auto written = persist(*next);
  if (!written) return written.refusal();
  // publish gets a copy of the list, because the list itself is handed back to the caller below.
  publish(*next, *written);
  return std::move(*next);
}

}  // namespace orvanta::daemon
