// The segment cases the Editor's preview is tested against too (editor/tests/presets): one box's move
// from the switcher's pose to the stage's, sampled at a time. A rule changed on one side only fails
// here or there.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "model/json.h"
#include "motion/motion.h"
#include "recall/planner.h"
#include "recall_fixtures.h"

namespace orvanta::daemon::recall {
namespace {

Json segment_vectors() {
  const std::string path = std::string(ORVANTA_SOURCE_DIR) + "/tests/vectors/segments.json";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  return Json::parse(in);
}

BoxState box_from(const Json& j) {
  BoxState box;
  box.enabled = j.at("enabled").get<bool>();
  box.source = j.at("source").get<int>();
  box.x = j.at("x").get<int>();
  box.y = j.at("y").get<int>();
  box.size = j.at("size").get<int>();
  const auto& crop = j.at("crop");
  box.crop_top = crop.at("top").get<int>();
  box.crop_right = crop.at("right").get<int>();
  box.crop_bottom = crop.at("bottom").get<int>();
  box.crop_left = crop.at("left").get<int>();
  return box;
}

// The uncropped box lies beyond an edge of the output, so nothing of it is seen.
bool outside_output(const BoxState& box) {
  using O = OutputUnits;
  const double half_width = O::kHalfWidth * box.size / O::kFullSize;
  const double half_height = O::kHalfHeight * box.size / O::kFullSize;
  return box.x - half_width >= O::kHalfWidth || box.x + half_width <= -O::kHalfWidth ||
         box.y - half_height >= O::kHalfHeight || box.y + half_height <= -O::kHalfHeight;
}

TEST(SegmentVectors, PlaybackGivesEveryExpectedBox) {
  const Json cases = segment_vectors().at("segments");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const double t = c.at("t").get<double>();
    SCOPED_TRACE(c.at("label").get<std::string>() + " at " + std::to_string(t) + " ms");
    // The vectors play stored presets, unknown names among them, as a show's file may hold them.
    const auto motion = motion::parse_motion(c.at("motion"), motion::UnknownNames::MeanDefault);
    ASSERT_TRUE(motion.ok()) << motion.error();

    SuperSourceBoxes current = fixtures::all_off();
    SuperSourceBoxes target = fixtures::all_off();
    current[0] = box_from(c.at("switcher"));
    target[0] = box_from(c.at("stage"));
    const BoxState played = plan_recall(current, target, motion.value()).sample(t)[0];

    const auto& expected = c.at("expected");
    if (expected.at("enabled").get<bool>()) {
      EXPECT_EQ(played, box_from(expected));
    } else {
      EXPECT_TRUE(!played.enabled || outside_output(played))
          << "on at x " << played.x << ", y " << played.y << ", size " << played.size;
    }
  }
}

}  // namespace
}  // namespace orvanta::daemon::recall
