/*
 * Simulates a switcher in memory and keeps it in a JSON file. Frames from callers and ops from the
 * macro player's thread change the same boxes, so both go through mutex_. Macros are decoded when
 * they are loaded or stored, which leaves run_macro to check only that they fit the engines
 * present at that moment. mutex_ is not recursive: save takes it itself, and the player is started
 * and stopped with it released.
 */
#include "switcher/mock_switcher.h"

#include <algorithm>

#include "macro/macro_binary.h"
#include "model/box_json.h"
#include "store/atomic_file.h"
#include "switcher/macro_playback.h"

namespace orvanta::daemon {

namespace {

constexpr int kDefaultFrameRateHz = 30;

// Two lower-case digits a byte, high half first: 0x1F becomes "1f".
std::string hex_text(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

// Reads back what hex_text writes: "1f" is 1 * 16 + 15 = 31. An odd length, an upper-case digit or
// another character gives nullopt; empty text gives an empty list.
std::optional<std::vector<std::uint8_t>> bytes_of_hex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 2);
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]);
    const int lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

// Slot i sits at position i, which lets macro_pool overwrite the used slots by index.
std::vector<MacroSlot> empty_pool() {
  std::vector<MacroSlot> pool;
  for (int i = 0; i < MockSwitcher::kMacroSlots; ++i) pool.push_back(MacroSlot{i, false, {}, {}});
  return pool;
}

// A macro entry of the state file, checked: index, name, description, and the ops in stored form.
std::string macro_entry_problem(const Json& e) {
  // Gives the first problem as text, or an empty string for a good entry. load later dereferences
  // the same conversions without a check of its own, so whatever it relies on has to be tested
  // here.
  if (!e.is_object() || !e.contains("index") || !e.contains("ops") || !e["ops"].is_string()) return "a macro entry is incomplete";
  const auto index = whole_number(e["index"]);
  if (!index || *index < 0 || *index >= MockSwitcher::kMacroSlots) return "a macro slot is out of range";
  // Both texts may be absent; load then uses an empty string.
  for (const char* text : {"name", "description"})
    if (e.contains(text) && !e[text].is_string()) return "a macro's name or description is not text";
  const auto bytes = bytes_of_hex(e["ops"].get<std::string>());
  if (!bytes) return "a macro's steps are not readable";
  if (auto ops = macro::macro_ops_from_bytes(*bytes); !ops) return ops.error();
  return {};
}

}  // namespace

// The player's callbacks capture this, but no thread runs until the first run_macro, so they never
// meet a half-built object.
MockSwitcher::MockSwitcher(std::filesystem::path state_file, Reporter report, int engine_count)
    : state_file_(std::move(state_file)),
      report_(std::move(report)),
      engine_count_(engine_count),
      player_([this](const macro::MacroOp& op) { apply_macro_op(op); },
              [this] {
                // Runs on the player's thread, where no caller waits for a Status, so a failure
                // goes to the reporter.
                if (auto s = save(); !s) report_("Could not save the mock switcher after its macro: " + s.error());
              }) {
  // Fills both engines, even when engine_count is 1, so the second has its default layout ready if
  // it is added later.
  engines_.fill(default_boxes());
}

// Joins the player's thread while the members its callbacks use still exist.
MockSwitcher::~MockSwitcher() { player_.stop(); }

void MockSwitcher::set_frame_rate_source(std::function<int()> frame_rate_hz) {
  std::lock_guard lock(mutex_);
  frame_rate_hz_ = std::move(frame_rate_hz);
}

SuperSourceBoxes MockSwitcher::default_boxes() {
  // Four cameras in the four quarters of the picture, the usual starting point of a two-by-two.
  SuperSourceBoxes boxes{};
  // Indexed by box: box 0 shows source 1 at (-800, 450), box 3 shows source 4 at (800, -450).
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

// Sources 1 to 4 have to stay in this list, because default_boxes puts them in the boxes.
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
  // The file is read and checked before the lock is taken, and the check covers every entry, so
  // the code below can unpack values without testing them again.
  auto loaded = load_json_or_set_aside(
      state_file_,
      [](const Json& v) -> std::string {
        if (!v.is_object() || !v.contains("superSources") || !v["superSources"].is_array()) {
          return "it holds no SuperSource list";
        }
        for (const auto& e : v["superSources"]) {
          if (!e.is_object() || !e.contains("id") || !e.contains("boxes")) return "a SuperSource entry is incomplete";
          const auto id = whole_number(e["id"]);
          // Checked against the engines the mock can have, not the current count, because the id
          // becomes an index into engines_.
          if (!id || *id < 0 || *id >= kMaxEngines) return "a SuperSource id is out of range";
          if (auto boxes = parse_super_source(e); !boxes) return boxes.error();
        }
        if (v.contains("macros")) {
          if (!v["macros"].is_array()) return "its macro list is not a list";
          for (const auto& e : v["macros"])
            if (auto problem = macro_entry_problem(e); !problem.empty()) return problem;
        }
        return {};
      },
      report_);
  // Memory goes back to its starting state first, so without a usable file the mock has default
  // boxes and no macros.
  std::lock_guard lock(mutex_);
  engines_.fill(default_boxes());
  kept_crops_ = {};
  macros_.clear();
  if (!loaded.present) return;
  for (const auto& e : loaded.value["superSources"]) {
    const auto id = static_cast<size_t>(*whole_number(e["id"]));
    // A second entry with the same id is laid over the result of the first.
    engines_[id] = overlay_boxes(engines_[id], *parse_super_source(e));
  }
  if (!loaded.value.contains("macros")) return;
  for (const auto& e : loaded.value["macros"]) {
    StoredMacro stored;
    stored.slot.index = static_cast<int>(*whole_number(e["index"]));
    stored.slot.used = true;
    stored.slot.name = e.value("name", std::string());
    stored.slot.description = e.value("description", std::string());
    stored.bytes = *bytes_of_hex(e["ops"].get<std::string>());
    stored.ops = *macro::macro_ops_from_bytes(stored.bytes);
    // Keeps one macro a slot: when the file names a slot twice, the later entry wins.
    std::erase_if(macros_, [&](const StoredMacro& m) { return m.slot.index == stored.slot.index; });
    macros_.push_back(std::move(stored));
  }
}

// The caller must hold mutex_. Only the engines currently present are written.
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
  // The key is left out when there are no macros, which load accepts.
  if (!macros_.empty()) {
    Json macros = Json::array();
    for (const StoredMacro& m : macros_) {
      macros.push_back(Json{{"index", m.slot.index}, {"name", m.slot.name}, {"description", m.slot.description}, {"ops", hex_text(m.bytes)}});
    }
    state["macros"] = std::move(macros);
  }
  return state;
}

Status MockSwitcher::save() const {
  std::string text;
  {
    // The lock covers only the snapshot, so frames and macro ops do not wait for the disk.
    std::lock_guard lock(mutex_);
    text = state_json_locked().dump(2);
  }
  return write_file_atomically(state_file_, text);
}

Status MockSwitcher::set_super_source_count(int count) {
  if (count < 1 || count > kMaxEngines) return Error{"The mock switcher has 1 or 2 SuperSource engines."};
  {
    std::lock_guard lock(mutex_);
    // An unchanged count returns early and leaves the file alone.
    if (count == engine_count_) return {};
    engine_count_ = count;
    // Going from 2 to 1 resets index 1; going from 1 to 2 leaves the loop with nothing to do.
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
  // engines_ has room for both engines at all times, so the count decides whether the second can
  // be seen.
  if (engine < 0 || engine >= engine_count_) return std::nullopt;
  return engines_[static_cast<size_t>(engine)];
}

std::vector<SwitcherInput> MockSwitcher::inputs() const { return input_list(); }

Status MockSwitcher::apply_frame(int engine, const FrameChanges& changes) {
  std::lock_guard lock(mutex_);
  if (engine < 0 || engine >= engine_count_) {
    return Error{"SuperSource " + std::to_string(engine + 1) + " no longer exists on the mock switcher."};
  }
  // Every box id is checked before any box changes, so a refused frame leaves the layout as it
  // was.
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

std::optional<std::vector<MacroSlot>> MockSwitcher::macro_pool() const {
  std::vector<MacroSlot> pool = empty_pool();
  std::lock_guard lock(mutex_);
  for (const StoredMacro& m : macros_) pool[static_cast<std::size_t>(m.slot.index)] = m.slot;
  return pool;
}

Outcome<MacroSlot> MockSwitcher::store_macro(const MacroUpload& upload, std::chrono::steady_clock::time_point) {
  if (upload.index < 0 || upload.index >= kMacroSlots) {
    return Refusal{RefusalKind::Invalid, "The mock switcher has macro slots 1 to " + std::to_string(kMacroSlots) + "."};
  }
  // A switcher takes what it is given and finds out when it plays; the mock reads it now, so that a
  // list it could not play never gets in.
  auto ops = macro::macro_ops_from_bytes(upload.ops);
  if (!ops) return Refusal{RefusalKind::Rejected, "The mock switcher refused the macro: " + ops.error()};
  // Keeps both forms: the bytes go to the file unchanged, the decoded ops are what the player
  // gets.
  StoredMacro stored{MacroSlot{upload.index, true, upload.name, upload.description}, upload.ops, std::move(*ops)};
  const MacroSlot slot = stored.slot;
  {
    std::lock_guard lock(mutex_);
    // Storing into a used slot replaces its macro.
    std::erase_if(macros_, [&](const StoredMacro& m) { return m.slot.index == upload.index; });
    macros_.push_back(std::move(stored));
  }
  if (auto s = save(); !s) return Refusal{RefusalKind::Failed, "The mock switcher could not keep the macro: " + s.error()};
  return slot;
}

std::optional<Refusal> MockSwitcher::run_macro(int index) {
  macro::MacroOps ops;
  int rate = kDefaultFrameRateHz;
  {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(macros_.begin(), macros_.end(), [&](const StoredMacro& m) { return m.slot.index == index; });
    if (it == macros_.end()) {
      return Refusal{RefusalKind::Invalid, "Macro " + macro_slot_text(index) + " of the mock switcher is empty."};
    }
    // Checked at each start, since the engine count can change after a macro is stored: one that
    // moves SuperSource 2 is refused while there is one engine.
    if (auto misfit = macro_ops_misfit(it->ops, engine_count_); !misfit.empty()) return Refusal{RefusalKind::Invalid, misfit};
    // The player gets its own copy, so storing into this slot while the macro plays does not touch
    // the run.
    ops = it->ops;
    // Called with mutex_ held, so the rate source must not call back into a method here that locks
    // it.
    if (frame_rate_hz_) rate = frame_rate_hz_();
  }
  // Outside the lock: starting stops a macro still playing, whose thread may be waiting for it.
  player_.play(std::move(ops), rate);
  return std::nullopt;
}

bool MockSwitcher::macro_playing() const { return player_.playing(); }

// Runs on the player's thread, once for each box op.
void MockSwitcher::apply_macro_op(const macro::MacroOp& op) {
  std::lock_guard lock(mutex_);
  // SuperSource 2 may have gone since the macro started.
  if (op.super_source < 0 || op.super_source >= engine_count_ || op.box < 0 || op.box >= kBoxesPerSuperSource) return;
  BoxState& state = engines_[static_cast<std::size_t>(op.super_source)][static_cast<std::size_t>(op.box)];
  SwitcherCrop& kept = kept_crops_[static_cast<std::size_t>(op.super_source)][static_cast<std::size_t>(op.box)];
  // A cropped box brings the crop it shows now, which a frame may have set since the last op.
  // Otherwise the flag is off and the numbers come from kept_crops_. So an in-range BoxMaskTop on
  // an uncropped box is only remembered, and a later BoxMaskEnable makes it show.
  ReportedBox box{state, state.cropped() ? crop_of(state) : SwitcherCrop{false, kept.top, kept.bottom, kept.left, kept.right}};
  daemon::apply_macro_op(box, op);
  state = box.state;
  // Saved after every op, so the numbers outlast a BoxMaskEnable of 0, which clears them from the
  // state.
  kept = box.crop;
}

}  // namespace orvanta::daemon
