// The motion cases the Editor's preview is tested against too (editor/tests/motion): a rule changed
// on one side only fails here or there.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "motion/easing.h"
#include "motion/motion.h"
#include "motion/pose.h"

namespace orvanta::daemon::motion {
namespace {

// The path starts from the source directory fixed at build time, so the working directory does not
// matter. A file that cannot be opened or parsed throws and fails the test instead of leaving it
// without cases. Each call reads the file afresh, so the tests share no state.
nlohmann::json shared_vectors() {
  const std::string path = std::string(ORVANTA_SOURCE_DIR) + "/tests/vectors/motion.json";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  return nlohmann::json::parse(in);
}

// Here the crops sit in a nested "crop" object, unlike the flat cropTop members of a box record. A
// missing member makes at() throw, so an incomplete vector cannot pass with a default value.
Pose pose_from(const nlohmann::json& j) {
  Pose pose;
  pose.enabled = j.at("enabled").get<bool>();
  pose.source = j.at("source").get<int>();
  pose.x = j.at("x").get<double>();
  pose.y = j.at("y").get<double>();
  pose.size = j.at("size").get<double>();
  const auto& crop = j.at("crop");
  pose.crop_top = crop.at("top").get<double>();
  pose.crop_right = crop.at("right").get<double>();
  pose.crop_bottom = crop.at("bottom").get<double>();
  pose.crop_left = crop.at("left").get<double>();
  return pose;
}

TEST(SharedMotionVectors, OffStagePoseGivesEveryExpectedBox) {
  const auto cases = shared_vectors().at("offStage");
  // An empty list would let the loop pass without checking anything.
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at("label").get<std::string>());
    const Pose pose = pose_from(c.at("pose"));
    // An unknown name means the default behaviour, as a motion record is read.
    const Behavior behavior =
        behavior_from_name(c.at("behavior").get<std::string>()).value_or(BoxMotion{}.entry_behavior);
    const Pose out = offStagePose(pose, behavior, c.at("scaleToMinimum").get<bool>());
    const auto& expected = c.at("expected");
    // Positions are calculated and get a small tolerance; the size is held to double precision.
    EXPECT_NEAR(out.x, expected.at("x").get<double>(), 1e-9);
    EXPECT_NEAR(out.y, expected.at("y").get<double>(), 1e-9);
    EXPECT_DOUBLE_EQ(out.size, expected.at("size").get<double>());
    // Moving a pose off stage may change only its position and size. Everything else must pass
    // through untouched.
    EXPECT_EQ(out.enabled, pose.enabled);
    EXPECT_EQ(out.source, pose.source);
    EXPECT_EQ(out.crop_top, pose.crop_top);
    EXPECT_EQ(out.crop_right, pose.crop_right);
    EXPECT_EQ(out.crop_bottom, pose.crop_bottom);
    EXPECT_EQ(out.crop_left, pose.crop_left);
  }
}

TEST(SharedMotionVectors, EaseProgressGivesEveryExpectedValue) {
  const auto cases = shared_vectors().at("easing");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const std::string name = c.at("easing").get<std::string>();
    const double p = c.at("progress").get<double>();
    // Going by name means a vector with an unknown name also exercises the fallback to exponent 3.
    EXPECT_NEAR(easeProgress(p, name), c.at("expected").get<double>(), 1e-12) << name << " at " << p;
  }
}

}  // namespace
}  // namespace orvanta::daemon::motion
