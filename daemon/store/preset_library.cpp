#include "store/preset_library.h"

#include <algorithm>

#include "presets/library_bound.h"
#include "presets/library_order.h"
#include "presets/preset_records.h"
#include "store/atomic_file.h"

namespace orvanta::daemon {
namespace fs = std::filesystem;

namespace {

std::string file_text(const std::vector<Json>& records) {
  Json file = Json::object();
  file["schemaVersion"] = kPresetSchemaVersion;
  file["presets"] = records;
  return file.dump(2);
}

std::string presets_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " preset" : " presets");
}

}  // namespace

PresetLibrary::PresetLibrary(std::filesystem::path file, Reporter report)
    : file_(std::move(file)), report_(std::move(report)) {}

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
  std::vector<Json> readable;
  if (loaded.present) {
    auto split = split_readable(loaded.value["presets"]);
    readable = std::move(split.readable);
    if (!split.unreadable.empty()) set_aside = set_aside_records(readable, Json(split.unreadable), split.problems);
  } else if (!loaded.problem.empty()) {
    set_aside = LibrarySetAside{loaded.moved_to, std::nullopt, loaded.problem};
  }
  const std::size_t bytes = loaded.present ? file_text(readable).size() : 0;
  publish(std::move(readable), bytes);
  std::lock_guard lock(mutex_);
  set_aside_ = std::move(set_aside);
}

LibrarySetAside PresetLibrary::set_aside_records(const std::vector<Json>& readable, const Json& unreadable,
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
    fs::rename(file_, aside, ec);
    if (ec) {
      set_aside.path.reset();
      report_("Could not read " + what + " and could not keep them apart (" + written.error() + "; " +
              ec.message() + "); loaded the other " + presets_text(readable.size()) + " and left the file as it is.");
      return set_aside;
    }
    report_("Could not read " + what + " and could not write them apart (" + written.error() + "); moved the file to " +
            aside.string() + " and loaded the other " + presets_text(readable.size()) + ".");
    if (auto s = write_file_atomically(file_, file_text(readable)); !s) {
      report_("Could not write the readable presets back: " + s.error());
    }
    return set_aside;
  }
  report_("Could not read " + what + "; kept them in " + aside.string() + " and loaded the other " +
          presets_text(readable.size()) + ".");
  // Written back now, so the next start does not set the same records aside again.
  if (auto s = write_file_atomically(file_, file_text(readable)); !s) {
    report_("Could not write the readable presets back, so the next start sets them aside again: " + s.error());
  }
  return set_aside;
}

std::optional<LibrarySetAside> PresetLibrary::set_aside() const {
  std::lock_guard lock(mutex_);
  return set_aside_;
}

std::vector<Json> PresetLibrary::all() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::optional<Json> PresetLibrary::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (const auto& r : records_) {
    if (r["id"] == id) return r;
  }
  return std::nullopt;
}

void PresetLibrary::publish(std::vector<Json> records, std::size_t bytes) {
  stored_bytes_ = bytes;
  std::lock_guard lock(mutex_);
  records_ = std::move(records);
}

Outcome<std::size_t> PresetLibrary::persist(const std::vector<Json>& records) const {
  const std::string text = file_text(records);
  if (auto s = check_library_size(text.size(), stored_bytes_); !s) return Refusal{RefusalKind::TooLarge, s.error()};
  if (auto s = write_file_atomically(file_, text); !s) return Refusal{RefusalKind::Failed, s.error()};
  return text.size();
}

Stored PresetLibrary::add_front(const Json& record) {
  std::lock_guard turn(write_mutex_);
  std::vector<Json> current = all();
  std::vector<Json> next;
  next.reserve(current.size() + 1);
  next.push_back(record);
  next.insert(next.end(), std::make_move_iterator(current.begin()), std::make_move_iterator(current.end()));
  const auto written = persist(next);
  if (!written) return written.refusal();
  publish(std::move(next), *written);
  return std::monostate{};
}

Outcome<std::optional<Json>> PresetLibrary::update(const std::string& id,
                                                   const std::function<Json(const Json&)>& change) {
  std::lock_guard turn(write_mutex_);
  std::vector<Json> next = all();
  auto it = std::find_if(next.begin(), next.end(), [&](const Json& r) { return r["id"] == id; });
  if (it == next.end()) return std::optional<Json>();
  *it = change(*it);
  Json result = *it;
  const auto written = persist(next);
  if (!written) return written.refusal();
  publish(std::move(next), *written);
  return std::optional<Json>(std::move(result));
}

Result<bool> PresetLibrary::remove(const std::string& id) {
  std::lock_guard turn(write_mutex_);
  std::vector<Json> current = all();
  std::vector<Json> next;
  next.reserve(current.size());
  std::copy_if(current.begin(), current.end(), std::back_inserter(next), [&](const Json& r) { return r["id"] != id; });
  if (next.size() == current.size()) return false;
  // A smaller library is never refused for its size, so only a failed write is left.
  const auto written = persist(next);
  if (!written) return Error{written.refusal().message};
  publish(std::move(next), *written);
  return true;
}

Stored PresetLibrary::replace_all(std::vector<Json> records) {
  std::lock_guard turn(write_mutex_);
  const auto written = persist(records);
  if (!written) return written.refusal();
  publish(std::move(records), *written);
  return std::monostate{};
}

Outcome<std::vector<Json>> PresetLibrary::reorder(const std::vector<std::string>& ids) {
  std::lock_guard turn(write_mutex_);
  auto next = records_in_order(all(), ids);
  if (!next) return Refusal{RefusalKind::Invalid, next.error()};
  const auto written = persist(*next);
  if (!written) return written.refusal();
  publish(*next, *written);
  return std::move(*next);
}

}  // namespace orvanta::daemon
