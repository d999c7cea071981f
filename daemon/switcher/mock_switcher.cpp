#include "switcher/mock_switcher.h"

#include "model/box_json.h"
#include "store/atomic_file.h"

namespace orvanta::daemon {

MockSwitcher::MockSwitcher(std::filesystem::path state_file, Reporter report, int engine_count)
    : state_file_(std::move(state_file)), report_(std::move(report)), engine_count_(engine_count) {
  engines_.fill(default_boxes());
}

SuperSourceBoxes MockSwitcher::default_boxes() {
  // Four cameras in the four quarters of the picture, the usual starting point of a two-by-two.
  SuperSourceBoxes boxes{};
  const int xs[] = {-800, 800, -800, 800};
  const int ys[] = {450, 450, -450, -450};
  for (int i = 0; i < kBoxesPerSuperSource; ++i) {
    auto& b = boxes[static_cast<size_t>(i)];
    b.enabled = true;
    b.source = i + 1;
    b.x = xs[i];
    b.y = ys[i];
    b.size = 500;
  }
  return boxes;
}

std::vector<SwitcherInput> MockSwitcher::input_list() {
  std::vector<SwitcherInput> list{{0, "BLK", "Black"}};
  for (int i = 1; i <= 8; ++i) {
    list.push_back({i, "CAM" + std::to_string(i), "Camera " + std::to_string(i)});
  }
  list.push_back({1000, "BARS", "Color Bars"});
  list.push_back({2001, "COL1", "Color 1"});
  list.push_back({2002, "COL2", "Color 2"});
  list.push_back({3010, "MP1", "Media Player 1"});
  list.push_back({3020, "MP2", "Media Player 2"});
  return list;
}

void MockSwitcher::load() {
  auto loaded = load_json_or_set_aside(
      state_file_,
      [](const Json& v) -> std::string {
        if (!v.is_object() || !v.contains("superSources") || !v["superSources"].is_array()) {
          return "it holds no SuperSource list";
        }
        for (const auto& e : v["superSources"]) {
          if (!e.is_object() || !e.contains("id") || !e.contains("boxes")) return "a SuperSource entry is incomplete";
          const auto id = whole_number(e["id"]);
          if (!id || *id < 0 || *id >= kMaxEngines) return "a SuperSource id is out of range";
          if (auto boxes = parse_super_source(e); !boxes) return boxes.error();
        }
        return {};
      },
      report_);
  std::lock_guard lock(mutex_);
  engines_.fill(default_boxes());
  if (!loaded.present) return;
  for (const auto& e : loaded.value["superSources"]) {
    const auto id = static_cast<size_t>(*whole_number(e["id"]));
    engines_[id] = overlay_boxes(engines_[id], *parse_super_source(e));
  }
}

Json MockSwitcher::state_json_locked() const {
  Json list = Json::array();
  for (int e = 0; e < engine_count_; ++e) {
    Json entry = Json::object();
    entry["id"] = e;
    entry["boxes"] = boxes_json(engines_[static_cast<size_t>(e)]);
    list.push_back(std::move(entry));
  }
  Json state = Json::object();
  state["superSources"] = std::move(list);
  return state;
}

Status MockSwitcher::save() const {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    text = state_json_locked().dump(2);
  }
  return write_file_atomically(state_file_, text);
}

Status MockSwitcher::set_super_source_count(int count) {
  if (count < 1 || count > kMaxEngines) return Error{"The mock switcher has 1 or 2 SuperSource engines."};
  {
    std::lock_guard lock(mutex_);
    if (count == engine_count_) return {};
    engine_count_ = count;
    for (int e = count; e < kMaxEngines; ++e) engines_[static_cast<size_t>(e)] = default_boxes();
  }
  return save();
}

SwitcherStatus MockSwitcher::status() const {
  return SwitcherStatus{"mock", "connected", std::string(kProductIdentifier), std::nullopt};
}

int MockSwitcher::super_source_count() const {
  std::lock_guard lock(mutex_);
  return engine_count_;
}

std::optional<SuperSourceBoxes> MockSwitcher::boxes(int engine) const {
  std::lock_guard lock(mutex_);
  if (engine < 0 || engine >= engine_count_) return std::nullopt;
  return engines_[static_cast<size_t>(engine)];
}

std::vector<SwitcherInput> MockSwitcher::inputs() const { return input_list(); }

Status MockSwitcher::apply_frame(int engine, const FrameChanges& changes) {
  std::lock_guard lock(mutex_);
  if (engine < 0 || engine >= engine_count_) {
    return Error{"SuperSource " + std::to_string(engine + 1) + " no longer exists on the mock switcher."};
  }
  for (const auto& c : changes) {
    if (c.box_id < 0 || c.box_id >= kBoxesPerSuperSource) return Error{"A frame named a box that does not exist."};
  }
  for (const auto& c : changes) engines_[static_cast<size_t>(engine)][static_cast<size_t>(c.box_id)] = c.state;
  return {};
}

Status MockSwitcher::wait_frames_delivered(int, std::chrono::steady_clock::time_point) {
  // apply_frame changes the boxes before it returns: there is never a frame on its way.
  return {};
}

void MockSwitcher::set_connection_listener(std::function<void(const SwitcherStatus&)>) {
  // Always connected: there is never a change to report.
}

}  // namespace orvanta::daemon
