/*
 * Turns the window's place into JSON text and back, and fits a stored place to the screens present
 * now. load_window_place returns the place just as parse_window_place read it, so place_on_screens
 * is a separate step for the caller before the place is used. window_place_text writes the same
 * five members that parse_window_place demands: change them together, or saved files will be
 * refused at the next start.
 */
#include "documents/window_place.h"

#include <unistd.h>

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "common/atomic_replace.h"
#include "util/file_io.h"
#include "util/json_text.h"

namespace orvanta::documents {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// How much of the window's top edge must lie on a screen for the user to grab it and move it.
constexpr int kGrabWidth = 100;
constexpr int kGrabHeight = 24;

// A value written as 3.0 or "3" is refused too, as JSON does not hold it as an integer.
Result<int> integer_member(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) return fail(std::string("the member \"") + name + "\" is missing");
  if (!found->is_number_integer()) return fail(std::string("the member \"") + name + "\" is not a whole number");
  // Read wide first: 3000000000 is then refused below instead of being cut down to some other int.
  const auto value = found->get<long long>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return fail(std::string("the member \"") + name + "\" is out of range");
  return static_cast<int>(value);
}

// Length shared by two spans, 0 when they lie apart or only touch. The ends are summed as long
// long because a stored x near the int limit plus a width would overflow. The result fits an int,
// being no longer than the shorter span.
int overlap(int start_a, int length_a, int start_b, int length_b) {
  const long long start = std::max<long long>(start_a, start_b);
  const long long end = std::min<long long>(static_cast<long long>(start_a) + length_a,
                                            static_cast<long long>(start_b) + length_b);
  return end > start ? static_cast<int>(end - start) : 0;
}

}  // namespace

Result<host::WindowPlace> parse_window_place(std::string_view text) {
  // With exceptions switched off here, malformed text comes back as a discarded value.
  const json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return fail("the text is not JSON");
  if (!parsed.is_object()) return fail("the text is not a JSON object");
  host::WindowPlace place;
  // `fields` and `names` are paired by index, so both must keep the same order.
  int* fields[] = {&place.area.x, &place.area.y, &place.area.width, &place.area.height};
  const char* names[] = {"x", "y", "width", "height"};
  for (std::size_t i = 0; i < 4; ++i) {
    auto value = integer_member(parsed, names[i]);
    if (!value) return fail(value.error());
    *fields[i] = *value;
  }
  if (place.area.width < 1 || place.area.height < 1) return fail("the stored size is empty");
  const auto maximized = parsed.find("maximized");
  if (maximized == parsed.end() || !maximized->is_boolean()) return fail("the member \"maximized\" is not a boolean");
  place.maximized = maximized->get<bool>();
  return place;
}

std::string window_place_text(const host::WindowPlace& place) {
  return json_text(json{{"x", place.area.x},
                        {"y", place.area.y},
                        {"width", place.area.width},
                        {"height", place.area.height},
                        {"maximized", place.maximized}});
}

// The first screen in the list that passes wins. On a screen 1920 wide at x 0, an 800 wide window
// at x 1850 shows 70 pixels and is refused; at x 1820 it shows exactly 100 and is kept.
std::optional<host::WindowPlace> place_on_screens(const host::WindowPlace& stored,
                                                  const std::vector<host::Area>& screens) {
  const host::Area& area = stored.area;
  for (const host::Area& screen : screens) {
    // A window narrower than kGrabWidth can never show that much, so it must lie on the screen
    // with its whole width.
    const int grab_width = std::min(kGrabWidth, area.width);
    const bool top_edge_on_screen =
        overlap(area.x, area.width, screen.x, screen.width) >= grab_width &&
        overlap(area.y, kGrabHeight, screen.y, screen.height) >= std::min(kGrabHeight, screen.height);
    if (!top_edge_on_screen) continue;
    host::WindowPlace placed = stored;
    // Only the size is cut; x and y stay, so part of the window may still reach past the screen.
    placed.area.width = std::min(area.width, screen.width);
    placed.area.height = std::min(area.height, screen.height);
    return placed;
  }
  return std::nullopt;
}

Result<std::optional<host::WindowPlace>> load_window_place(const fs::path& file) {
  bool missing = false;
  auto text = read_text_file(file, &missing);
  if (!text) {
    if (missing) return std::optional<host::WindowPlace>();
    return fail("Could not read the window's place: " + text.error());
  }
  auto place = parse_window_place(*text);
  if (!place) return fail("Could not read the window's place from " + file.string() + ": " + place.error());
  return std::optional<host::WindowPlace>(*place);
}

Status save_window_place(const fs::path& file, const host::WindowPlace& place) {
  fs::path temp = file;
  // "window.json" becomes "window.json.123.tmp" for process 123, in the same folder, so that two
  // running processes do not share a temporary file.
  temp.replace_extension("json." + std::to_string(static_cast<long>(::getpid())) + ".tmp");
  const ReplaceOptions options{.temp = temp, .exclusive = false, .mode = 0666, .keep_permissions = false, .cleanup_text = "Could not remove the window's temporary file", .cleanup_on_stderr = true};
  if (auto saved = replace_file_atomically(file, window_place_text(place), options); !saved)
    return fail("Could not save the window's place: " + saved.error());
  return success();
}

}  // namespace orvanta::documents
