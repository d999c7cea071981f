// The segment cases the Editor's preview is tested against too (editor/tests/presets): one box's move
// from the switcher's pose to the stage's, sampled at a time. A rule changed on one side only fails
// here or there.
#include <gtest/gtest.h>

#include <string>

#include "model/json.h"
#include "motion/motion.h"
#include "recall/planner.h"
#include "recall_fixtures.h"
#include "segment_vectors.h"

namespace orvanta::daemon::recall {
namespace {

using testing::outside_output;
using testing::segment_box;
using testing::segment_vectors;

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
    current[0] = segment_box(c.at("switcher"));
    target[0] = segment_box(c.at("stage"));
    const BoxState played = plan_recall(current, target, motion.value()).sample(t)[0];

    const auto& expected = c.at("expected");
    if (expected.at("enabled").get<bool>()) {
      EXPECT_EQ(played, segment_box(expected));
    } else {
      EXPECT_TRUE(!played.enabled || outside_output(played))
          << "on at x " << played.x << ", y " << played.y << ", size " << played.size;
    }
  }
}

}  // namespace
}  // namespace orvanta::daemon::recall
