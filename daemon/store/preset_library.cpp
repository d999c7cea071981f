#include "store/preset_library.h"

#include <algorithm>

#include "presets/library_order.h"
#include "presets/preset_records.h"
#include "store/atomic_file.h"

namespace orvanta::daemon {

PresetLibrary::PresetLibrary(std::filesystem::path file, Reporter report)
    : file_(std::move(file)), report_(std::move(report)) {}

void PresetLibrary::load() {
  auto loaded = load_json_or_set_aside(
      file_,
      [](const Json& v) -> std::string {
        if (!v.is_object() || !v.contains("presets")) return "it holds no preset list";
        if (auto s = validate_library(v["presets"]); !s) return s.error();
        return {};
      },
      report_);
  std::lock_guard lock(mutex_);
  records_.clear();
  if (loaded.present) {
    for (const auto& r : loaded.value["presets"]) records_.push_back(r);
  }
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

void PresetLibrary::publish(std::vector<Json> records) {
  std::lock_guard lock(mutex_);
  records_ = std::move(records);
}

Status PresetLibrary::persist(const std::vector<Json>& records) const {
  Json file = Json::object();
  file["schemaVersion"] = kPresetSchemaVersion;
  file["presets"] = records;
  return write_file_atomically(file_, file.dump(2));
}

Status PresetLibrary::add_front(const Json& record) {
  std::lock_guard turn(write_mutex_);
  std::vector<Json> current = all();
  std::vector<Json> next;
  next.reserve(current.size() + 1);
  next.push_back(record);
  next.insert(next.end(), std::make_move_iterator(current.begin()), std::make_move_iterator(current.end()));
  if (auto s = persist(next); !s) return s;
  publish(std::move(next));
  return {};
}

Result<std::optional<Json>> PresetLibrary::update(const std::string& id,
                                                  const std::function<Json(const Json&)>& change) {
  std::lock_guard turn(write_mutex_);
  std::vector<Json> next = all();
  auto it = std::find_if(next.begin(), next.end(), [&](const Json& r) { return r["id"] == id; });
  if (it == next.end()) return std::optional<Json>();
  *it = change(*it);
  Json result = *it;
  if (auto s = persist(next); !s) return Error{s.error()};
  publish(std::move(next));
  return std::optional<Json>(std::move(result));
}

Result<bool> PresetLibrary::remove(const std::string& id) {
  std::lock_guard turn(write_mutex_);
  std::vector<Json> current = all();
  std::vector<Json> next;
  next.reserve(current.size());
  std::copy_if(current.begin(), current.end(), std::back_inserter(next), [&](const Json& r) { return r["id"] != id; });
  if (next.size() == current.size()) return false;
  if (auto s = persist(next); !s) return Error{s.error()};
  publish(std::move(next));
  return true;
}

Status PresetLibrary::replace_all(std::vector<Json> records) {
  std::lock_guard turn(write_mutex_);
  if (auto s = persist(records); !s) return s;
  publish(std::move(records));
  return {};
}

Outcome<std::vector<Json>> PresetLibrary::reorder(const std::vector<std::string>& ids) {
  std::lock_guard turn(write_mutex_);
  auto next = records_in_order(all(), ids);
  if (!next) return Refusal{RefusalKind::Invalid, next.error()};
  if (auto s = persist(*next); !s) return Refusal{RefusalKind::Failed, s.error()};
  publish(*next);
  return std::move(*next);
}

}  // namespace orvanta::daemon
