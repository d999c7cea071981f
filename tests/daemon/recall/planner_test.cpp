#include "recall/planner.h"

#include <gtest/gtest.h>

#include <string>

#include "recall/plan_json.h"
#include "recall_fixtures.h"

namespace orvanta::daemon::recall {
namespace {

using namespace motion;

using namespace fixtures;

// One box changes from `from` to `to`; the other three stay off and unchanged.
RecallPlan plan_one(const BoxState& from, const BoxState& to, const MotionSettings& motion) {
  SuperSourceBoxes current = all_off();
  SuperSourceBoxes target = all_off();
  current[0] = from;
  target[0] = to;
  return plan_recall(current, target, motion);
}

struct ActionCase {
  std::string label;
  BoxState from;
  BoxState to;
  SourceTransition transition;
  std::string action;
};

TEST(PlanRecall, NamesWhatHappensToEachBox) {
  BoxState cropped = box(true, 1, 0, 0, 400);
  cropped.crop_left = 100;
  const ActionCase cases[] = {
      {"same box", box(true, 1, 10, 20, 400), box(true, 1, 10, 20, 400), SourceTransition::CutMidpoint, "unchanged"},
      {"off and identical", box(false, 1, 0, 0, 400), box(false, 1, 0, 0, 400), SourceTransition::CutMidpoint,
       "unchanged"},
      {"switched on", box(false, 1, 0, 0, 400), box(true, 1, 0, 0, 400), SourceTransition::CutMidpoint, "enter"},
      {"switched on with another input", box(false, 1, 0, 0, 400), box(true, 3, 0, 0, 400),
       SourceTransition::HideCut, "enter"},
      {"switched off", box(true, 1, 0, 0, 400), box(false, 1, 0, 0, 400), SourceTransition::CutMidpoint, "exit"},
      {"moved", box(true, 1, 0, 0, 400), box(true, 1, 100, 0, 400), SourceTransition::CutMidpoint, "move"},
      {"only cropped", box(true, 1, 0, 0, 400), cropped, SourceTransition::HideCut, "move"},
      {"input changed", box(true, 1, 0, 0, 400), box(true, 2, 0, 0, 400), SourceTransition::CutMidpoint, "cut"},
      {"input changed and moved", box(true, 1, 0, 0, 400), box(true, 2, 50, 0, 300), SourceTransition::CutMidpoint,
       "cut"},
      {"input change hidden", box(true, 1, 0, 0, 400), box(true, 2, 0, 0, 400), SourceTransition::HideCut,
       "hide-cut"},
      {"off and moved", box(false, 1, 0, 0, 400), box(false, 1, 500, 0, 400), SourceTransition::CutMidpoint, "update"},
  };
  for (const auto& c : cases) {
    MotionSettings motion;
    motion.boxes[0].source_transition = c.transition;
    const RecallPlan plan = plan_one(c.from, c.to, motion);
    EXPECT_EQ(plan.actions()[0], c.action) << c.label;
    EXPECT_EQ(plan.actions()[1], "unchanged") << c.label;
  }
}

TEST(PlanRecall, StartsFromTheCurrentBoxesAndEndsExactlyOnTheTarget) {
  SuperSourceBoxes current = all_off();
  current[0] = box(true, 1, -333, 217, 333);
  current[1] = box(true, 2, 1234, -765, 171);
  current[1].crop_top = 1234;
  current[2] = box(true, 3, 0, 0, 1000);
  SuperSourceBoxes target = all_off();
  target[0] = box(true, 4, 1599, -899, 77);
  target[0].crop_right = 31999;
  target[1] = box(false, 2, 17, 19, 999);
  target[2] = box(true, 3, 5, 5, 999);
  target[3] = box(true, 4, -4800, 2700, 70);

  for (SourceTransition transition : {SourceTransition::CutMidpoint, SourceTransition::HideCut}) {
    MotionSettings motion;
    for (auto& b : motion.boxes) b.source_transition = transition;
    motion.boxes[3].entry_scale_from_zero = true;
    motion.boxes[1].exit_scale_to_zero = true;
    motion.boxes[0].easing = Easing::Quintic;
    motion.boxes[2].delay_ms = 300;
    motion.boxes[2].duration_ms = 0;

    const RecallPlan plan = plan_recall(current, target, motion);
    SCOPED_TRACE(std::string(source_transition_name(transition)));
    EXPECT_EQ(plan.start(), current);
    EXPECT_EQ(plan.target(), target);
    EXPECT_DOUBLE_EQ(plan.total_ms, 1000);
    EXPECT_EQ(plan.sample(plan.total_ms), target);
    EXPECT_EQ(plan.sample(plan.total_ms + 5000), target);
    // At the start every box but the entering one shows what the switcher shows now.
    const SuperSourceBoxes first = plan.sample(0);
    EXPECT_EQ(first[0], current[0]);
    EXPECT_EQ(first[1], current[1]);
    EXPECT_EQ(first[2], current[2]);
    EXPECT_TRUE(first[3].enabled);
    EXPECT_EQ(first[3].source, 4);
  }
}

struct SampleCase {
  std::string label;
  double t;
  BoxState expected;
};

void expect_samples(const RecallPlan& plan, std::initializer_list<SampleCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(plan.tracks[0].sample(c.t), c.expected) << c.label << " at " << c.t;
}

TEST(PlanRecall, MovesFollowTheEasingWithinTheBoxWindow) {
  MotionSettings motion;  // cubic
  motion.boxes[0].delay_ms = 200;
  motion.boxes[0].duration_ms = 400;
  const RecallPlan plan = plan_one(box(true, 1, 0, 0, 400), box(true, 1, 1000, -1000, 600), motion);
  expect_samples(plan, {
                           {"before the window", 100, box(true, 1, 0, 0, 400)},
                           {"window start", 200, box(true, 1, 0, 0, 400)},
                           // c = 0.25: cubic gives 0.0625 -> 62.5 rounds up, -62.5 rounds to -62
                           {"quarter", 300, box(true, 1, 63, -62, 413)},
                           {"half", 400, box(true, 1, 500, -500, 500)},
                           {"three quarters", 500, box(true, 1, 938, -937, 588)},
                           {"window end", 600, box(true, 1, 1000, -1000, 600)},
                           {"after", 900, box(true, 1, 1000, -1000, 600)},
                       });
  EXPECT_DOUBLE_EQ(plan.total_ms, 1000);
}

TEST(PlanRecall, CropsMoveWithTheBox) {
  BoxState to = box(true, 1, 0, 0, 400);
  to.crop_top = 1000;
  to.crop_right = 2001;
  to.crop_bottom = 18000;
  to.crop_left = 32000;
  const RecallPlan plan = plan_one(box(true, 1, 0, 0, 400), to, linear_motion());
  BoxState half = box(true, 1, 0, 0, 400);
  half.crop_top = 500;
  half.crop_right = 1001;  // 1000.5 rounds up
  half.crop_bottom = 9000;
  half.crop_left = 16000;
  expect_samples(plan, {{"half", 500, half}, {"end", 1000, to}});
}

TEST(PlanRecall, AnEnteringBoxComesInFromItsEntryPosition) {
  MotionSettings motion = linear_motion();
  const BoxState from = box(false, 9, 300, 300, 900);
  const BoxState to = box(true, 5, 0, 0, 400);
  expect_samples(plan_one(from, to, motion), {
                                                 {"start: above the output", 0, box(true, 5, 0, 1260, 400)},
                                                 {"half", 500, box(true, 5, 0, 630, 400)},
                                                 {"end", 1000, to},
                                             });
  motion.boxes[0].entry_scale_from_zero = true;
  motion.boxes[0].entry_behavior = Behavior::Left;
  expect_samples(plan_one(from, to, motion), {
                                                 {"start: left, smallest", 0, box(true, 5, -2240, 0, 70)},
                                                 {"half", 500, box(true, 5, -1120, 0, 235)},
                                                 {"end", 1000, to},
                                             });
}

TEST(PlanRecall, ALeavingBoxStaysOnUntilItHasLeft) {
  MotionSettings motion = linear_motion();
  motion.boxes[0].exit_scale_to_zero = true;
  const BoxState from = box(true, 2, 1000, 200, 400);
  const BoxState to = box(false, 7, 0, 0, 500);
  expect_samples(plan_one(from, to, motion), {
                                                 {"start", 0, from},
                                                 {"half, to the right", 500, box(true, 2, 1620, 200, 235)},
                                                 {"nearly out", 999, box(true, 2, 2239, 200, 70)},
                                                 {"end: exactly the target", 1000, to},
                                             });
}

TEST(PlanRecall, ACutSwitchesTheInputAtTheCutPoint) {
  MotionSettings motion = linear_motion();
  const BoxState from = box(true, 1, 0, 0, 400);
  const BoxState to = box(true, 2, 1000, 0, 400);
  expect_samples(plan_one(from, to, motion), {
                                                 {"just before", 499, box(true, 1, 499, 0, 400)},
                                                 {"cut point", 500, box(true, 2, 500, 0, 400)},
                                                 {"end", 1000, to},
                                             });
  motion.boxes[0].cut_point = 0.25;
  expect_samples(plan_one(from, to, motion), {
                                                 {"before an early cut", 249, box(true, 1, 249, 0, 400)},
                                                 {"early cut", 250, box(true, 2, 250, 0, 400)},
                                             });
}

TEST(PlanRecall, AHiddenCutLeavesWithTheOldInputAndReturnsWithTheNew) {
  MotionSettings motion = linear_motion();
  motion.boxes[0].source_transition = SourceTransition::HideCut;
  const BoxState from = box(true, 1, 0, 0, 400);     // leaves upwards to (0, 1260)
  const BoxState to = box(true, 2, 1000, 200, 400);  // comes in from the right, (2240, 200)
  expect_samples(plan_one(from, to, motion), {
                                                 {"start", 0, from},
                                                 {"halfway out", 250, box(true, 1, 0, 630, 400)},
                                                 {"out: the input switches", 500, box(true, 2, 0, 1260, 400)},
                                                 {"halfway back", 750, box(true, 2, 1620, 200, 400)},
                                                 {"end", 1000, to},
                                             });
  // The exit and entry settings of the box shape the hidden cut.
  motion.boxes[0].exit_behavior = Behavior::BottomLeft;
  motion.boxes[0].exit_scale_to_zero = true;
  motion.boxes[0].entry_scale_from_zero = true;
  expect_samples(plan_one(from, to, motion), {
                                                 {"out at the bottom left", 500, box(true, 2, -2240, -1260, 70)},
                                                 {"halfway back", 750, box(true, 2, 1620, 200, 235)},
                                             });
}

TEST(PlanRecall, AHiddenBoxTakesItsNewSettingsAtTheEndOfItsWindow) {
  MotionSettings motion = linear_motion();
  motion.boxes[0].delay_ms = 100;
  motion.boxes[0].duration_ms = 200;
  const BoxState from = box(false, 1, 0, 0, 400);
  const BoxState to = box(false, 3, 900, 0, 200);
  expect_samples(plan_one(from, to, motion), {{"inside", 250, from}, {"window end", 300, to}});
}

TEST(PlanRecall, AZeroLengthWindowJumpsAtItsDelay) {
  MotionSettings motion = linear_motion();
  motion.boxes[0].delay_ms = 400;
  motion.boxes[0].duration_ms = 0;
  const BoxState from = box(true, 1, 0, 0, 400);
  const BoxState to = box(true, 1, 800, 0, 400);
  const RecallPlan plan = plan_one(from, to, motion);
  expect_samples(plan, {{"before", 399.9, from}, {"at the delay", 400, to}});
  EXPECT_DOUBLE_EQ(plan.tracks[0].progress_at(399.9), 0);
  EXPECT_DOUBLE_EQ(plan.tracks[0].progress_at(400), 1);
}

TEST(PlanRecall, TheMoveLastsUntilTheLatestBoxWindowEnds) {
  MotionSettings motion = linear_motion(1000);
  motion.boxes[2].delay_ms = 800;
  motion.boxes[2].duration_ms = 500;
  const RecallPlan plan = plan_recall(all_off(), all_off(), motion);
  EXPECT_DOUBLE_EQ(plan.total_ms, 1300);

  const RecallPlan instant = plan_recall(all_off(), all_off(), linear_motion(0));
  EXPECT_DOUBLE_EQ(instant.total_ms, 0);
  EXPECT_EQ(instant.sample(0), all_off());
}

TEST(PlanJson, ListsOneActionPerBoxInBoxOrder) {
  SuperSourceBoxes current = all_off();
  SuperSourceBoxes target = all_off();
  target[1].enabled = true;
  current[2].enabled = true;
  const Json plan = plan_json(plan_recall(current, target, MotionSettings{}));
  const Json expected = Json::parse(R"({"actions": [{"boxId": 0, "action": "unchanged"},
                                                    {"boxId": 1, "action": "enter"},
                                                    {"boxId": 2, "action": "exit"},
                                                    {"boxId": 3, "action": "unchanged"}],
                                        "durationMs": 1000.0})");
  EXPECT_EQ(plan, expected) << plan.dump();
}

}  // namespace
}  // namespace orvanta::daemon::recall
