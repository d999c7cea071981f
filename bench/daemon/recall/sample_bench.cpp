// Cost of planning a recall and of working out one frame, next to the 16.7 ms a 60 Hz frame allows.
#include <benchmark/benchmark.h>

#include "recall/planner.h"

namespace recall = orvanta::daemon::recall;

namespace {

// Times two steps on the same pair of four-box layouts: making a plan afresh in each iteration,
// and sampling one plan made before the timed loop starts.
struct Layouts {
  orvanta::daemon::SuperSourceBoxes current;
  orvanta::daemon::SuperSourceBoxes target;
  orvanta::daemon::motion::MotionSettings motion;
};

Layouts busy_layouts() {
  Layouts l;
  for (int i = 0; i < 4; ++i) {
    // Box 2 goes from on to off, box 3 from off to on, and box 0 changes source from 1 to 8, so
    // the plan covers more than plain moves.
    l.current[i].enabled = i != 3;
    l.current[i].source = i + 1;
    l.current[i].x = -1000 + 500 * i;
    l.target[i].enabled = i != 2;
    l.target[i].source = i == 0 ? 8 : i + 1;
    l.target[i].x = 1200 - 300 * i;
    l.target[i].crop_left = 4000;
  }
  l.motion.boxes[0].source_transition = orvanta::daemon::motion::SourceTransition::HideCut;
  l.motion.boxes[1].easing = orvanta::daemon::motion::Easing::Quintic;
  return l;
}

void BM_PlanRecall(benchmark::State& state) {
  const Layouts l = busy_layouts();
  for (auto _ : state) benchmark::DoNotOptimize(recall::plan_recall(l.current, l.target, l.motion));
}
BENCHMARK(BM_PlanRecall);

void BM_SampleFrame(benchmark::State& state) {
  const Layouts l = busy_layouts();
  const recall::RecallPlan plan = recall::plan_recall(l.current, l.target, l.motion);
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(plan.sample(t));
    // Goes back to 0 only after a sample at or past the end: with total_ms 1000, the last is at
    // 1002.
    t = t >= plan.total_ms ? 0 : t + 16.7;
  }
}
BENCHMARK(BM_SampleFrame);

}  // namespace
