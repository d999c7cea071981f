/*
 * Checks how plan_recall turns the current boxes, the target boxes and the motion settings into a
 * plan with one track per box. The tests read the action named for each box, sample the tracks at
 * given times and compare the total duration, then check the plan's JSON form. Two rules run
 * through them: a finished plan equals the target exactly, and a box's delay and duration set the
 * window in which it changes.
 */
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
  // Box 0 alone carries the change, so motion.boxes[0] and tracks[0] are the entries that matter
  // to callers. The others are equal on both sides and must come out as unchanged.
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
    // The transition matters only when a box that is on at both ends changes its input. With
    // HideCut, a box that is only cropped is still a move, and one switched on with another input
    // is still an enter.
    motion.boxes[0].source_transition = c.transition;
    const RecallPlan plan = plan_one(c.from, c.to, motion);
    EXPECT_EQ(plan.actions()[0], c.action) << c.label;
    // A neighbour that does not change must not pick up the action of box 0.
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
  // Box 1 goes off and changes its place and size as well, so its last sample has to carry these
  // settings even though the box is no longer shown.
  target[1] = box(false, 2, 17, 19, 999);
  target[2] = box(true, 3, 5, 5, 999);
  target[3] = box(true, 4, -4800, 2700, 70);

  for (SourceTransition transition : {SourceTransition::CutMidpoint, SourceTransition::HideCut}) {
    MotionSettings motion;
    for (auto& b : motion.boxes) b.source_transition = transition;
    motion.boxes[3].entry_scale_from_zero = true;
    // Scaling to zero affects only the way out: the end state must still have the target's size of
    // 999.
    motion.boxes[1].exit_scale_to_zero = true;
    motion.boxes[0].easing = Easing::Quintic;
    // The window of box 2 is the single instant at 300 ms. At 0 it still shows the current box,
    // and at the end the target.
    motion.boxes[2].delay_ms = 300;
    motion.boxes[2].duration_ms = 0;

    const RecallPlan plan = plan_recall(current, target, motion);
    SCOPED_TRACE(std::string(source_transition_name(transition)));
    EXPECT_EQ(plan.start(), current);
    EXPECT_EQ(plan.target(), target);
    // The window of box 2 ends at 300 ms, inside the default 1000 ms of the other boxes, so it
    // does not change the total.
    EXPECT_DOUBLE_EQ(plan.total_ms, 1000);
    // Compared for exact equality, so a track that interpolated its last step and lost one unit to
    // rounding would fail. Times past the end hold the same state.
    EXPECT_EQ(plan.sample(plan.total_ms), target);
    EXPECT_EQ(plan.sample(plan.total_ms + 5000), target);
    // At the start every box but the entering one shows what the switcher shows now.
    const SuperSourceBoxes first = plan.sample(0);
    EXPECT_EQ(first[0], current[0]);
    EXPECT_EQ(first[1], current[1]);
    EXPECT_EQ(first[2], current[2]);
    // The entering box is already on at time 0 and already shows the target's input. Its place and
    // size are left out of the check, as they depend on how it enters.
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
  // Samples the track of box 0 directly, so plans passed here should put their change in that box,
  // as plan_one does.
  for (const auto& c : cases) EXPECT_EQ(plan.tracks[0].sample(c.t), c.expected) << c.label << " at " << c.t;
}

// How a cut at the middle looks is in the shared segment cases (tests/vectors/segments.json); a
// record's own cut point is the service's alone.
TEST(PlanRecall, ACutSwitchesTheInputAtTheRecordsCutPoint) {
  // The default linear motion lasts 1000 ms, so a cut point of 0.25 falls at 250 ms. At 249 the
  // box shows input 1 at x 249, and at 250 input 2 at x 250: the cut time belongs to the new
  // input, and the move runs on through it.
  MotionSettings motion = linear_motion();
  motion.boxes[0].cut_point = 0.25;
  const BoxState from = box(true, 1, 0, 0, 400);
  const BoxState to = box(true, 2, 1000, 0, 400);
  expect_samples(plan_one(from, to, motion), {
                                                 {"before an early cut", 249, box(true, 1, 249, 0, 400)},
                                                 {"early cut", 250, box(true, 2, 250, 0, 400)},
                                             });
}

// A box that ends off is not on the picture, which is all the shared segment cases say of it; the
// switcher is still sent its settings, exactly the target's, when its window ends.
TEST(PlanRecall, ABoxThatEndsOffTakesItsTargetSettingsAtTheEndOfItsWindow) {
  MotionSettings leaving = linear_motion();
  // At 1000 ms the box must equal `gone` in full, with input 7 and size 500, and not the shrunken
  // size its exit was heading for.
  leaving.boxes[0].exit_scale_to_zero = true;
  const BoxState shown = box(true, 2, 1000, 200, 400);
  const BoxState gone = box(false, 7, 0, 0, 500);
  expect_samples(plan_one(shown, gone, leaving), {{"leaving: the target at the window end", 1000, gone}});

  MotionSettings hidden = linear_motion();
  // The window runs from 100 to 300 ms. At 250 it is three quarters through, yet the box still has
  // its old settings, because a box off at both ends is not interpolated; at 300 it takes all the
  // new ones at once.
  hidden.boxes[0].delay_ms = 100;
  hidden.boxes[0].duration_ms = 200;
  const BoxState from = box(false, 1, 0, 0, 400);
  const BoxState to = box(false, 3, 900, 0, 200);
  expect_samples(plan_one(from, to, hidden),
                 {{"off at both ends: inside", 250, from}, {"off at both ends: window end", 300, to}});
}

TEST(PlanRecall, AZeroLengthWindowJumpsAtItsDelay) {
  MotionSettings motion = linear_motion();
  motion.boxes[0].delay_ms = 400;
  motion.boxes[0].duration_ms = 0;
  const RecallPlan plan = plan_one(box(true, 1, 0, 0, 400), box(true, 1, 800, 0, 400), motion);
  // Progress has no value between 0 and 1 here. The instant of the delay already counts as
  // finished, so a zero length never has to be divided by.
  EXPECT_DOUBLE_EQ(plan.tracks[0].progress_at(399.9), 0);
  EXPECT_DOUBLE_EQ(plan.tracks[0].progress_at(400), 1);
}

TEST(PlanRecall, TheMoveLastsUntilTheLatestBoxWindowEnds) {
  // Box 0 runs from 200 to 600 ms, inside the 1000 ms of the others. The boxes are the same at
  // both ends, so the total follows from the settings and not from whether anything changes.
  MotionSettings inside = linear_motion(1000);
  inside.boxes[0].delay_ms = 200;
  inside.boxes[0].duration_ms = 400;
  EXPECT_DOUBLE_EQ(plan_recall(all_off(), all_off(), inside).total_ms, 1000);

  MotionSettings motion = linear_motion(1000);
  // Box 2 starts at 800 and runs for 500 ms, which takes the whole move to 1300 ms.
  motion.boxes[2].delay_ms = 800;
  motion.boxes[2].duration_ms = 500;
  const RecallPlan plan = plan_recall(all_off(), all_off(), motion);
  EXPECT_DOUBLE_EQ(plan.total_ms, 1300);

  // With no duration at all, the plan is already finished at time 0 and sampling there gives the
  // target.
  const RecallPlan instant = plan_recall(all_off(), all_off(), linear_motion(0));
  EXPECT_DOUBLE_EQ(instant.total_ms, 0);
  EXPECT_EQ(instant.sample(0), all_off());
}

TEST(PlanJson, ListsOneActionPerBoxInBoxOrder) {
  SuperSourceBoxes current = all_off();
  SuperSourceBoxes target = all_off();
  // Box 1 is switched on and box 2 off, which gives one enter and one exit between two unchanged
  // boxes.
  target[1].enabled = true;
  current[2].enabled = true;
  const Json plan = plan_json(plan_recall(current, target, MotionSettings{}));
  // Both sides are compared as parsed values, so spacing does not matter, but the order of the
  // actions does.
  const Json expected = Json::parse(R"({"actions": [{"boxId": 0, "action": "unchanged"},
                                                    {"boxId": 1, "action": "enter"},
                                                    {"boxId": 2, "action": "exit"},
                                                    {"boxId": 3, "action": "unchanged"}],
                                        "durationMs": 1000.0})");
  EXPECT_EQ(plan, expected) << plan.dump();
}

}  // namespace
}  // namespace orvanta::daemon::recall
