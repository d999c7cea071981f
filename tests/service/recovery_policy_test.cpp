// The recovery rules on a virtual clock: each row is one event at an instant after the first failure.
#include "service/recovery_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::service {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// One row kind per call into the policy. Only Stopped yields a decision to check, while the other
// two just change what later stops see.
enum class Event { Stopped,
                   AttemptBegun,
                   ManualRestart };

struct Step {
  milliseconds at;  // since the scenario's start
  Event event;
  // For Stopped: the expected decision.
  bool exhausted = false;
  std::size_t attempt = 0;
  milliseconds delay{0};
};

struct Scenario {
  std::string name;
  std::vector<Step> steps;
};

// The helpers fill Step by position, so a reordered field in Step changes their meaning without a
// compile error in every case. A row from stopped_exhausted leaves attempt and delay at zero, and
// the loop does not compare them.
Step stopped(milliseconds at, std::size_t attempt, milliseconds delay) { return {at, Event::Stopped, false, attempt, delay}; }
Step stopped_exhausted(milliseconds at) { return {at, Event::Stopped, true}; }
Step begun(milliseconds at) { return {at, Event::AttemptBegun}; }
Step manual(milliseconds at) { return {at, Event::ManualRestart}; }

TEST(RecoveryPolicy, FollowsTheTableOnAVirtualClock) {
  const Scenario scenarios[] = {
      {"the delays grow 1 s, 5 s, 15 s and a stop after three attempts in the window is exhausted",
       {stopped(seconds(0), 1, seconds(1)), begun(seconds(1)),
        stopped(seconds(2), 2, seconds(5)), begun(seconds(7)),
        stopped(seconds(8), 3, seconds(15)), begun(seconds(23)),
        stopped_exhausted(seconds(24))}},
      {"each attempt leaves the window on its own at 60 s, so the later ones keep counting",
       {stopped(seconds(0), 1, seconds(1)), begun(seconds(1)),
        stopped(seconds(2), 2, seconds(5)), begun(seconds(7)),
        stopped(seconds(8), 3, seconds(15)), begun(seconds(23)),
        // 59.999 s after the first attempt it still counts.
        stopped_exhausted(milliseconds(60'999)),
        // At exactly 60 s the first attempt is gone; the other two remain, so the third delay applies.
        stopped(seconds(61), 3, seconds(15)), begun(seconds(76)),
        // The second attempt (at 7 s) has left as well; the ones at 23 s and 76 s still count.
        stopped(seconds(77), 3, seconds(15))}},
      {"a service that then ran for minutes gets the whole sequence again",
       {stopped(seconds(0), 1, seconds(1)), begun(seconds(1)),
        stopped(seconds(2), 2, seconds(5)), begun(seconds(7)),
        stopped(seconds(300), 1, seconds(1))}},
      {"a manual restart starts afresh, even when exhausted",
       {stopped(seconds(0), 1, seconds(1)), begun(seconds(1)),
        stopped(seconds(2), 2, seconds(5)), begun(seconds(7)),
        stopped(seconds(8), 3, seconds(15)), begun(seconds(23)),
        stopped_exhausted(seconds(24)),
        manual(seconds(30)),
        stopped(seconds(31), 1, seconds(1)), begun(seconds(32)),
        stopped(seconds(33), 2, seconds(5))}},
      {"a manual restart during a pending attempt forgets the earlier ones",
       {stopped(seconds(0), 1, seconds(1)), begun(seconds(1)),
        stopped(seconds(2), 2, seconds(5)),
        manual(seconds(3)),
        stopped(seconds(4), 1, seconds(1))}},
  };

  // The rows spell out 1 s, 5 s, 15 s and 60 s, but the policy gets its values from here, so a
  // change to the standard times needs new rows.
  const Timings standard = Timings::standard();
  for (const auto& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    // A fresh policy for each scenario keeps attempts of one table from counting in the next.
    RecoveryPolicy policy(standard.recovery_delays, standard.recovery_window);
    const RecoveryPolicy::Instant start{};
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& step = scenario.steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + " at " + std::to_string(step.at.count()) + " ms");
      // The same 1,000 s is added to each step, so the distances between steps stay as written: 0
      // s and 61 s become 1,000 s and 1,061 s. Taking the 60 s window off even the first instant
      // still gives a positive time.
      const auto now = start + seconds(1'000) + step.at;
      switch (step.event) {
        case Event::Stopped: {
          const auto decision = policy.on_stopped(now);
          EXPECT_EQ(decision.exhausted, step.exhausted);
          // Attempt number and delay are compared only for a stop that is to be followed by
          // another attempt.
          if (!step.exhausted) {
            EXPECT_EQ(decision.attempt, step.attempt);
            EXPECT_EQ(decision.delay, step.delay);
          }
          break;
        }
        case Event::AttemptBegun:
          // An attempt counts from this instant, not from the stop that scheduled it. In the
          // second scenario the stop is at 0 s and the attempt at 1 s, and the stop at 60.999 s is
          // still exhausted.
          policy.attempt_begun(now);
          break;
        case Event::ManualRestart:
          // No instant is passed, since forgetting does not depend on the clock: after the manual
          // restart at 30 s, the attempts at 1, 7 and 23 s no longer count at 31 s.
          policy.start_afresh();
          break;
      }
    }
  }
}

}  // namespace
}  // namespace orvanta::service
