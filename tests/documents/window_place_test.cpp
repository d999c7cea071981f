/*
 * Follows a stored window place through its three stages: text to value and back, fitting to the
 * screens at hand, and the file on disk. Unreadable text or a failed save is an error result whose
 * message is matched by a fragment. A place no screen can show, or a file that does not exist, is
 * an empty optional instead.
 */
#include "documents/window_place.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace orvanta::documents {
namespace {

using host::Area;
using host::WindowPlace;

TEST(WindowPlaceText, ReadsWhatItWritesAndRefusesAnythingElse) {
  const WindowPlace place{{-40, 25, 1280, 800}, true};
  auto read = parse_window_place(window_place_text(place));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, place);

  struct Case {
    const char* text;
    const char* reason;
  };
  // Each row breaks one rule. 99999999999 is a whole number but exceeds 2147483647, so it fails on
  // range, not type. A missing "maximized" gets the type message, while a missing "height" is
  // named as missing.
  const Case refused[] = {
      {"", "not JSON"},
      {"[1, 2]", "not a JSON object"},
      {R"({"x": 0, "y": 0, "width": 800, "maximized": false})", "\"height\" is missing"},
      {R"({"x": 0.5, "y": 0, "width": 800, "height": 600, "maximized": false})", "\"x\" is not a whole number"},
      {R"({"x": 0, "y": 0, "width": "800", "height": 600, "maximized": false})", "\"width\" is not a whole number"},
      {R"({"x": 99999999999, "y": 0, "width": 800, "height": 600, "maximized": false})", "\"x\" is out of range"},
      {R"({"x": 0, "y": 0, "width": 0, "height": 600, "maximized": false})", "size is empty"},
      {R"({"x": 0, "y": 0, "width": 800, "height": 600})", "\"maximized\" is not a boolean"},
  };
  for (const auto& c : refused) {
    auto parsed = parse_window_place(c.text);
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_NE(parsed.error().find(c.reason), std::string::npos) << c.text << ": " << parsed.error();
  }
}

TEST(WindowPlaceOnScreens, KeepsAPlaceWhoseTitleBarCanBeGrabbedAndDropsOneNoScreenShows) {
  const Area laptop{0, 0, 1440, 875};
  const Area monitor{1440, -200, 2560, 1415};  // to the right, its top above the laptop's
  const std::vector<Area> both{laptop, monitor};
  struct Case {
    const char* what;
    WindowPlace stored;
    std::vector<Area> screens;
    std::optional<WindowPlace> placed;
  };
  // What counts is how much of the top edge a screen shows. At x -1150 a 1280 wide window ends at
  // 130, so 130 px remain on the laptop and the place is kept; at x -1220 it ends at 60 and is
  // dropped.
  const Case cases[] = {
      {"on the laptop", {{100, 80, 1280, 800}, false}, both, WindowPlace{{100, 80, 1280, 800}, false}},
      {"maximised on the monitor", {{1600, -100, 1800, 1000}, true}, both, WindowPlace{{1600, -100, 1800, 1000}, true}},
      {"the monitor unplugged", {{1600, -100, 1800, 1000}, false}, {laptop}, std::nullopt},
      {"partly off the left edge, title bar still in reach", {{-1150, 10, 1280, 800}, false}, both, WindowPlace{{-1150, 10, 1280, 800}, false}},
      {"only 60 px of the top edge on screen", {{-1220, 10, 1280, 800}, false}, both, std::nullopt},
      {"title bar above every screen", {{100, -400, 1280, 800}, false}, {laptop}, std::nullopt},
      {"larger than the screen it is on: cut to it", {{0, 0, 3000, 2000}, false}, {laptop}, WindowPlace{{0, 0, 1440, 875}, false}},
      {"no screen known", {{0, 0, 800, 600}, false}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(place_on_screens(c.stored, c.screens), c.placed);
  }
}

TEST(WindowPlaceFile, AMissingFileIsNoPlaceAndAStoredOneComesBack) {
  testing::TempDir dir("orvanta-window-place");
  const auto file = dir / kWindowPlaceFile;
  auto missing = load_window_place(file);
  ASSERT_TRUE(missing.ok()) << missing.error();
  EXPECT_FALSE(missing->has_value());

  const WindowPlace place{{12, 34, 1024, 640}, false};
  ASSERT_TRUE(save_window_place(file, place).ok());
  auto loaded = load_window_place(file);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded->value(), place);

  // JSON cut off midway must be an error, not "no place": only a missing file may pass for nothing
  // stored.
  std::ofstream(file) << "{\"x\": 1";
  auto torn = load_window_place(file);
  ASSERT_FALSE(torn.ok());
  EXPECT_NE(torn.error().find("Could not read the window's place from"), std::string::npos) << torn.error();

  // Saving does not create the parent folder. The rfind from position 0 below tests for a prefix,
  // leaving the cause after it open.
  auto refused = save_window_place(dir / "no-such-folder" / kWindowPlaceFile, place);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().rfind("Could not save the window's place: ", 0), 0u) << refused.error();
}

}  // namespace
}  // namespace orvanta::documents
