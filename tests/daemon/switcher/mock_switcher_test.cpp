#include "switcher/mock_switcher.h"

#include <gtest/gtest.h>

#include "recall/recall_service.h"
#include "temp_folder.h"

namespace orvanta::daemon {
namespace {

TEST(MockSwitcher, EnginesBoxesAndPersistence) {
  testing_support::TempFolder dir;
  std::vector<std::string> lines;
  const auto report = [&](const std::string& l) { lines.push_back(l); };
  MockSwitcher mock(dir.path() / "mock.json", report, 1);
  mock.load();
  EXPECT_EQ(mock.status(), (SwitcherStatus{"mock", "connected", std::string(MockSwitcher::kProductIdentifier), std::nullopt}));
  EXPECT_EQ(mock.super_source_count(), 1);
  EXPECT_FALSE(mock.boxes(1));
  EXPECT_FALSE(mock.apply_frame(1, {}));
  EXPECT_EQ(mock.inputs().front(), (SwitcherInput{0, "BLK", "Black"}));

  ASSERT_TRUE(mock.set_super_source_count(2));
  BoxState moved{true, 9, 10, 20, 300, 1, 2, 3, 4};
  ASSERT_TRUE(mock.apply_frame(1, {{2, moved}}));
  EXPECT_EQ((*mock.boxes(1))[2], moved);
  EXPECT_FALSE(mock.apply_frame(0, {{4, moved}})) << "box ids are 0..3";
  ASSERT_TRUE(mock.save());

  MockSwitcher again(dir.path() / "mock.json", report, 2);
  again.load();
  EXPECT_EQ((*again.boxes(1))[2], moved);

  ASSERT_TRUE(again.set_super_source_count(1));
  ASSERT_TRUE(again.set_super_source_count(2));
  EXPECT_EQ(*again.boxes(1), MockSwitcher::default_boxes()) << "SuperSource 2 starts fresh after going to one";
  EXPECT_FALSE(again.set_super_source_count(3));
  EXPECT_TRUE(lines.empty());
}

TEST(RecallRequest, MembersAndDefaults) {
  const Json layout{{"id", 0},
                    {"boxes", Json::array({Json{{"id", 1}, {"enabled", true}, {"source", 2}, {"x", 0}, {"y", 0}, {"size", 500}, {"cropTop", 0}, {"cropRight", 0}, {"cropBottom", 0}, {"cropLeft", 0}}})}};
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
  EXPECT_EQ(full->super_source_id, 1);
  EXPECT_EQ(full->preset_id, "p");
  EXPECT_EQ(full->motion.master_duration_ms, 250);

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
  EXPECT_EQ(stored->motion, motion::MotionSettings{});
}

}  // namespace
}  // namespace orvanta::daemon
