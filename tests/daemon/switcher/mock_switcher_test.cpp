/*
 * Exercises the simulated switcher together with the parsing of recall requests and the effect of
 * macro steps on a box. The mock's tests change its boxes or its macro pool through its public
 * calls, then often open a second mock on the same file to see what was really saved. A macro
 * travels from a list of steps to bytes, into a slot, and from there to the boxes while it plays
 * in the background, so a test waits for the end of playback before it reads the boxes. Changes
 * report success as true, but run_macro() returns a refusal, so an empty result means that the
 * macro has started.
 */
#include "switcher/mock_switcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "macro/macro_binary.h"
#include "recall/recall_service.h"
#include "switcher/macro_playback.h"
#include "temp_folder.h"

namespace orvanta::daemon {
namespace {

TEST(MockSwitcher, EnginesBoxesAndPersistence) {
  testing_support::TempFolder dir;
  std::vector<std::string> lines;
  const auto report = [&](const std::string& l) { lines.push_back(l); };
  MockSwitcher mock(dir.path() / "mock.json", report, 1);
  // The folder is new, so there is no file yet. That must not be reported, as the check of lines
  // at the end shows.
  mock.load();
  EXPECT_EQ(mock.status(), (SwitcherStatus{"mock", "connected", std::string(MockSwitcher::kProductIdentifier), std::nullopt}));
  EXPECT_EQ(mock.super_source_count(), 1);
  // SuperSource ids count from 0, so with one SuperSource only id 0 exists; reading and writing id
  // 1 both fail.
  EXPECT_FALSE(mock.boxes(1));
  EXPECT_FALSE(mock.apply_frame(1, {}));
  EXPECT_EQ(mock.inputs().front(), (SwitcherInput{0, "BLK", "Black"}));

  ASSERT_TRUE(mock.set_super_source_count(2));
  BoxState moved{true, 9, 10, 20, 300, 1, 2, 3, 4};
  // A frame lists pairs of box id and new state; this one names only box 2 of the second
  // SuperSource.
  ASSERT_TRUE(mock.apply_frame(1, {{2, moved}}));
  EXPECT_EQ((*mock.boxes(1))[2], moved);
  EXPECT_FALSE(mock.apply_frame(0, {{4, moved}})) << "box ids are 0..3";
  ASSERT_TRUE(mock.save());

  MockSwitcher again(dir.path() / "mock.json", report, 2);
  again.load();
  EXPECT_EQ((*again.boxes(1))[2], moved);

  // Going down to one discards the second SuperSource's boxes, so the moved box must not come back
  // when the count goes up again.
  ASSERT_TRUE(again.set_super_source_count(1));
  ASSERT_TRUE(again.set_super_source_count(2));
  EXPECT_EQ(*again.boxes(1), MockSwitcher::default_boxes()) << "SuperSource 2 starts fresh after going to one";
  EXPECT_FALSE(again.set_super_source_count(3));
  EXPECT_TRUE(lines.empty());
}

TEST(RecallRequest, MembersAndDefaults) {
  const Json layout{{"id", 0},
                    {"boxes", Json::array({Json{{"id", 1}, {"enabled", true}, {"source", 2}, {"x", 0}, {"y", 0}, {"size", 500}, {"cropTop", 0}, {"cropRight", 0}, {"cropBottom", 0}, {"cropLeft", 0}}})}};
  // Only the layout is given, so everything else checked below is a default.
  auto minimal = parse_recall_request(Json{{"superSource", layout}}, motion::UnknownNames::Refuse);
  ASSERT_TRUE(minimal) << minimal.error();
  EXPECT_FALSE(minimal->live);
  EXPECT_EQ(minimal->super_source_id, 0);
  EXPECT_TRUE(minimal->preset_id.is_null());
  EXPECT_EQ(minimal->motion, motion::MotionSettings{});
  ASSERT_EQ(minimal->target.size(), 1u);
  EXPECT_EQ(minimal->target[0].id, 1);

  auto full = parse_recall_request(
      Json{{"presetId", "p"}, {"live", true}, {"superSource", layout}, {"superSourceId", 1}, {"motion", Json{{"masterDurationMs", 250}, {"boxes", Json::array()}}}},
      motion::UnknownNames::Refuse);
  ASSERT_TRUE(full) << full.error();
  EXPECT_TRUE(full->live);
  // The layout still has id 0, so the 1 comes from the request's own member and not from the
  // layout.
  EXPECT_EQ(full->super_source_id, 1);
  EXPECT_EQ(full->preset_id, "p");
  EXPECT_EQ(full->motion.master_duration_ms, 250);

  // In turn: no layout, an id that is a string, an id that is not whole, and a request that is not
  // an object.
  for (const Json& bad : {Json{{"live", true}}, Json{{"superSource", layout}, {"superSourceId", "0"}},
                          Json{{"superSource", layout}, {"superSourceId", 0.5}}, Json::array()}) {
    EXPECT_FALSE(parse_recall_request(bad, motion::UnknownNames::Refuse)) << bad.dump();
  }

  // A motion sent with the request may not name what the service does not know; a stored preset's may.
  const Json unknown_easing{{"superSource", layout},
                            {"motion", Json{{"boxes", Json::array({Json{{"easing", "ease-out-bounce"}}})}}}};
  const auto asked = parse_recall_request(unknown_easing, motion::UnknownNames::Refuse);
  ASSERT_FALSE(asked);
  EXPECT_NE(asked.error().find("\"easing\" must be \"ease-in-out-quadratic\""), std::string::npos) << asked.error();
  const auto stored = parse_recall_request(unknown_easing, motion::UnknownNames::MeanDefault);
  ASSERT_TRUE(stored) << stored.error();
  // The unknown easing has become the default, so the whole motion equals one that was never set.
  EXPECT_EQ(stored->motion, motion::MotionSettings{});
}

using macro::MacroOp;
using macro::MacroOps;
using macro::OpKind;

TEST(MacroPlayback, BoxOpsActAsTheSwitcherDoesWithItsOwnCropFlag) {
  // A reported box pairs the state as shown with the crop as the switcher holds it, a flag and
  // four values. The shown crop is zero while the flag is off, but the held values survive, so
  // turning the flag on brings them back.
  struct Case {
    std::string label;
    ReportedBox before;
    MacroOps ops;
    ReportedBox after;
  };
  const BoxState plain{true, 1, 0, 0, 500};
  const BoxState cropped{true, 1, 0, 0, 500, 100, 0, 0, 0};
  // A step holds its kind, the SuperSource, the box and the value. In the range case x goes from
  // 9000 to 4800 and the size from 10 to 70.
  const Case cases[] = {
      {"geometry and input", {plain, {}}, {{OpKind::BoxX, 0, 0, -800}, {OpKind::BoxY, 0, 0, 450}, {OpKind::BoxSize, 0, 0, 300}, {OpKind::BoxInput, 0, 0, 7}}, {{true, 7, -800, 450, 300}, {}}},
      {"enable off", {plain, {}}, {{OpKind::BoxEnable, 0, 0, 0}}, {{false, 1, 0, 0, 500}, {}}},
      {"a crop waits for the flag", {plain, {}}, {{OpKind::BoxMaskTop, 0, 0, 2000}}, {plain, {false, 2000, 0, 0, 0}}},
      {"the flag shows the crop kept", {plain, {false, 2000, 0, 0, 0}}, {{OpKind::BoxMaskEnable, 0, 0, 1}}, {{true, 1, 0, 0, 500, 2000, 0, 0, 0}, {true, 2000, 0, 0, 0}}},
      {"flag off hides but keeps the crop", {cropped, {true, 100, 0, 0, 0}}, {{OpKind::BoxMaskEnable, 0, 0, 0}}, {plain, {false, 100, 0, 0, 0}}},
      {"values beyond the box ranges are pulled in", {plain, {}}, {{OpKind::BoxX, 0, 0, 9000}, {OpKind::BoxSize, 0, 0, 10}}, {{true, 1, 4800, 0, 70}, {}}},
      {"a sleep changes nothing", {plain, {}}, {{OpKind::Sleep, 0, 0, 5}}, {plain, {}}},
  };
  for (const Case& c : cases) {
    ReportedBox box = c.before;
    // Steps build on one another, so they go onto the same copy in order and only the final state
    // is compared.
    for (const MacroOp& op : c.ops) apply_macro_op(box, op);
    EXPECT_EQ(box, c.after) << c.label;
  }
  // Steps count SuperSources and boxes from 0, but the messages count from 1: id 1 is called
  // SuperSource 2, and the step at index 1 is Step 2. An empty text means that all steps fit.
  EXPECT_EQ(macro_ops_misfit({{OpKind::BoxX, 0, 3, 0}, {OpKind::Sleep, 0, 0, 1}}, 1), "");
  EXPECT_NE(macro_ops_misfit({{OpKind::BoxX, 1, 0, 0}}, 1).find("SuperSource 2"), std::string::npos);
  EXPECT_NE(macro_ops_misfit({{OpKind::Sleep, 0, 0, 1}, {OpKind::BoxX, 0, 4, 0}}, 2).find("Step 2"), std::string::npos);
}

// Waits, polling, until the mock has played its macro to the end or a generous deadline.
bool wait_macro_done(const MockSwitcher& mock) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (mock.macro_playing() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Asked afresh after the loop, so false means that the macro was still playing when the deadline
  // had passed.
  return !mock.macro_playing();
}

TEST(MockSwitcher, KeepsAPoolOfMacrosStoresThemAndPlaysThemToTheEnd) {
  testing_support::TempFolder dir;
  std::vector<std::string> lines;
  const auto report = [&](const std::string& l) { lines.push_back(l); };
  MockSwitcher mock(dir.path() / "mock.json", report, 2);
  mock.load();
  // Sleeps are counted in frames, so the 3 + 2 frames of the macro below last about 83 ms at this
  // rate.
  mock.set_frame_rate_source([] { return 60; });
  const auto empty = mock.macro_pool();
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ((*empty)[static_cast<std::size_t>(i)], (MacroSlot{i, false, "", ""}));
  EXPECT_TRUE(mock.run_macro(3)) << "an empty slot does not run";

  // The crop is set before its flag, so it shows only because the later step turns the flag on.
  // The two values for x make sure that the last one wins.
  const MacroOps ops{{OpKind::BoxX, 1, 2, 100}, {OpKind::Sleep, 0, 0, 3}, {OpKind::BoxX, 1, 2, -900}, {OpKind::BoxMaskLeft, 1, 2, 4000}, {OpKind::BoxMaskEnable, 1, 2, 1}, {OpKind::Sleep, 0, 0, 2}, {OpKind::BoxEnable, 1, 2, 0}};
  const auto stored = mock.store_macro({3, macro::macro_op_bytes(ops), "Slide", "Orvanta: Slide"}, std::chrono::steady_clock::now());
  ASSERT_TRUE(stored) << stored.refusal().message;
  EXPECT_EQ(*stored, (MacroSlot{3, true, "Slide", "Orvanta: Slide"}));
  EXPECT_EQ((*mock.macro_pool())[3], *stored);

  const auto refused = mock.store_macro({4, {0x0C, 0x00, 0xBE, 0x00}, "Odd", ""}, std::chrono::steady_clock::now());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.refusal().kind, RefusalKind::Rejected);
  EXPECT_FALSE((*mock.macro_pool())[4].used) << "a refused macro leaves its slot as it was";
  // Slots run from 0 to 99, so 100 is the first one past the end.
  EXPECT_FALSE(mock.store_macro({100, {}, "Past", ""}, std::chrono::steady_clock::now()));

  ASSERT_FALSE(mock.run_macro(3));
  ASSERT_TRUE(wait_macro_done(mock));
  // The macro names only x, the left crop and the enable state of box 2; the rest must keep its
  // defaults.
  BoxState expected = MockSwitcher::default_boxes()[2];
  expected.x = -900;
  expected.crop_left = 4000;
  expected.enabled = false;
  EXPECT_EQ((*mock.boxes(1))[2], expected);
  EXPECT_EQ(*mock.boxes(0), MockSwitcher::default_boxes()) << "the macro moves only the boxes it names";

  // The pool and the boxes the macro left are saved once it has played.
  MockSwitcher again(dir.path() / "mock.json", report, 2);
  // No save() was called, so the file comes from the playback itself. It has to be written before
  // macro_playing() turns false, or this load could read the older state.
  again.load();
  EXPECT_EQ((*again.macro_pool())[3], *stored);
  EXPECT_EQ((*again.boxes(1))[2], expected);

  // The macro is still stored but now names a SuperSource that does not exist, so it is refused as
  // a whole before any step runs.
  ASSERT_TRUE(again.set_super_source_count(1));
  const auto misfit = again.run_macro(3);
  ASSERT_TRUE(misfit);
  EXPECT_NE(misfit->message.find("SuperSource 2"), std::string::npos) << misfit->message;
  EXPECT_TRUE(lines.empty());
}

TEST(MockSwitcher, AMacroStartedStopsTheOneStillPlaying) {
  testing_support::TempFolder dir;
  MockSwitcher mock(
      dir.path() / "mock.json", [](const std::string&) {}, 1);
  mock.set_frame_rate_source([] { return 60; });
  // About a minute long: it is still playing when the next one starts.
  const MacroOps slow{{OpKind::Sleep, 0, 0, 2500}, {OpKind::Sleep, 0, 0, 1100}, {OpKind::BoxX, 0, 0, 1234}};
  const MacroOps quick{{OpKind::BoxY, 0, 0, -111}};
  ASSERT_TRUE(mock.store_macro({0, macro::macro_op_bytes(slow), "Slow", ""}, {}));
  ASSERT_TRUE(mock.store_macro({1, macro::macro_op_bytes(quick), "Quick", ""}, {}));
  ASSERT_FALSE(mock.run_macro(0));
  EXPECT_TRUE(mock.macro_playing());
  ASSERT_FALSE(mock.run_macro(1));
  // The wait gives up after 10 s, so it succeeds only if the slow macro has really been stopped.
  ASSERT_TRUE(wait_macro_done(mock));
  EXPECT_EQ((*mock.boxes(0))[0].y, -111);
  EXPECT_EQ((*mock.boxes(0))[0].x, MockSwitcher::default_boxes()[0].x) << "the slow macro was stopped before its step";

  // Two control surfaces pressing at once: one macro plays, the other stops it or is stopped.
  for (int round = 0; round < 20; ++round) {
    // Whichever call comes second replaces the other's macro. Neither may be refused, and the two
    // must not deadlock while one stops what the other started.
    std::thread other([&] { EXPECT_FALSE(mock.run_macro(0)); });
    EXPECT_FALSE(mock.run_macro(1));
    other.join();
  }
  // After the last round the slow macro may be the one still playing. Starting the quick one
  // replaces it, so the test ends with nothing left running.
  ASSERT_FALSE(mock.run_macro(1));
  ASSERT_TRUE(wait_macro_done(mock));
}

}  // namespace
}  // namespace orvanta::daemon
