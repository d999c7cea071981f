// POST recalls on the mock: the answer after the move, superseding, cancelling, bad requests.
#include <chrono>
#include <future>
#include <thread>

#include "api_fixture.h"

namespace orvanta::testing {
namespace {

using namespace std::chrono_literals;
using RecallsApi = DaemonTest;

// The layout to play travels in the body itself, so a test need not store a preset first.
// duration_ms goes into the motion, and engine is sent as superSourceId, where 0 is the engine the
// mock has by default.
OJson recall_body(int source, int duration_ms, int engine = 0) {
  return OJson{{"presetId", "p1"}, {"live", false}, {"superSource", full_screen_layout(source)}, {"motion", uniform_motion(duration_ms)}, {"superSourceId", engine}};
}

// A recall's POST blocks until its move has ended, so it runs on its own thread with its own
// HttpClient while the test goes on using api(). Port and body are captured by value because the
// thread may outlive the caller's arguments. A future from std::async waits in its destructor, so
// a test that stops early on a failed ASSERT still waits for the recall's answer.
std::future<HttpAnswer> recall_async(int port, OJson body) {
  return std::async(std::launch::async, [port, body] { return HttpClient(port).post("/api/v1/recalls", body); });
}

// Picks the engine by its position in the superSources array. The result is a snapshot, which
// under_way later compares with fresh reads.
OJson engine_boxes(HttpClient& api, int engine = 0) { return api.get("/api/v1/state").json()["superSources"][engine]["boxes"]; }

// A recall is under way once the engine's boxes on the mock have left where they were; a busy
// machine may take its time to get there, so this waits for it rather than for a set time.
bool under_way(HttpClient& api, const OJson& before, int engine = 0) {
  // The 30 s limit only keeps a recall that does not start from hanging the test. The steady clock
  // is used because a change of the wall clock must not shorten or stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    // The whole boxes array is compared, so a change in one member is enough. This needs a
    // snapshot taken before the recall was sent and a target that differs from it; otherwise the
    // loop runs out its 30 s and returns false.
    if (engine_boxes(api, engine) != before) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST_F(RecallsApi, AnswersWhenTheMoveHasEndedOnTheTarget) {
  ASSERT_EQ(api().put("/api/v1/settings", OJson{{"frameRateHz", 60}}).status, 200);
  const auto started = std::chrono::steady_clock::now();
  // This call blocks, so the time taken covers the request, the move and the answer. That is what
  // lets the checks below tell a held answer from one sent at the start of the move.
  const auto answer = api().post("/api/v1/recalls", recall_body(6, 600));
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(answer.status, 200) << answer.body;
  const OJson result = answer.json();
  EXPECT_EQ(result["result"], "completed");
  // One action per box. The ASSERT stops the test here if the count is wrong, before action 0 is
  // read by index.
  ASSERT_EQ(result["plan"]["actions"].size(), 4u);
  for (const auto& a : result["plan"]["actions"]) EXPECT_TRUE(a["action"].is_string());
  EXPECT_NE(result["plan"]["actions"][0]["action"], "unchanged");
  // The lower bound is the exact length of the move: an answer after 590 ms would mean it was sent
  // before the end. The upper bound is loose, to leave room for a slow machine.
  EXPECT_GE(took, 600ms);
  EXPECT_LT(took, 3000ms);
  EXPECT_EQ(api().get("/api/v1/state").json()["superSources"][0]["boxes"], as_reported(full_screen_layout(6)["boxes"]));

  // The same layout again leaves every box alone.
  const OJson again = api().post("/api/v1/recalls", recall_body(6, 100)).json();
  // The state already equals the target from the first recall, so the plan should have nothing to
  // do and still end as completed, not as an error.
  EXPECT_EQ(again["result"], "completed");
  for (const auto& a : again["plan"]["actions"]) EXPECT_EQ(a["action"], "unchanged");
}

TEST_F(RecallsApi, TheMockAcceptsAnySourceNumber) {
  // Even a number no input has: the mock only keeps what it is given.
  for (const int source : {0, 4010, 65535}) {
    // A duration of 0 puts the boxes on the target by the time the answer arrives, so the state
    // can be read straight after it. 65535 is the largest number that fits in 16 unsigned bits.
    const auto answer = api().post("/api/v1/recalls", recall_body(source, 0));
    ASSERT_EQ(answer.status, 200) << source << ": " << answer.body;
    EXPECT_EQ(answer.json()["result"], "completed") << source;
    EXPECT_EQ(engine_boxes(api())[0]["source"], source);
  }
}

TEST_F(RecallsApi, WithoutMotionUsesTheDefaults) {
  const auto started = std::chrono::steady_clock::now();
  // Besides motion, this body also leaves out presetId, live and superSourceId, so a 200 shows
  // that superSource alone is enough.
  const auto answer = api().post("/api/v1/recalls", OJson{{"superSource", full_screen_layout(2)}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json()["result"], "completed");
  EXPECT_GE(std::chrono::steady_clock::now() - started, 1000ms) << "the default move lasts 1000 ms";
}

TEST_F(RecallsApi, ANewerRecallOnTheSameEngineSupersedes) {
  // The snapshot has to come before the older recall is sent, or under_way could compare the
  // moving boxes with themselves.
  const OJson before = engine_boxes(api());
  auto older = recall_async(daemon().port(), recall_body(4, 4000));
  // Without this wait the two requests could arrive in either order, and the one meant to be older
  // might supersede the other.
  ASSERT_TRUE(under_way(api(), before)) << "the recall did not begin";
  const auto started = std::chrono::steady_clock::now();
  // Blocks until the newer 300 ms move has ended. The older move was asked to last 4000 ms, so it
  // would still have most of its time left at this point if it were not superseded.
  const auto newer = api().post("/api/v1/recalls", recall_body(5, 300));
  // The bounded wait comes before get(), which has no time limit and would sit through the rest of
  // the older move.
  ASSERT_EQ(older.wait_for(2s), std::future_status::ready) << "the older recall should give way at once";
  const auto older_answer = older.get();
  ASSERT_EQ(older_answer.status, 200) << older_answer.body;
  EXPECT_EQ(older_answer.json()["result"], "superseded");
  // A superseded recall is still answered with 200 and its full plan; only the result tells it
  // from a completed one.
  EXPECT_EQ(older_answer.json()["plan"]["actions"].size(), 4u);
  ASSERT_EQ(newer.status, 200) << newer.body;
  EXPECT_EQ(newer.json()["result"], "completed");
  // Covers both the newer recall and the wait for the older answer. 2500 ms is well under the
  // older move's 4000 ms, so waiting that move out would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
  // The boxes must rest on source 5, the newer target, with no late step of the older move towards
  // source 4 written over it.
  EXPECT_EQ(api().get("/api/v1/state").json()["superSources"][0]["boxes"], as_reported(full_screen_layout(5)["boxes"]));
}

TEST_F(RecallsApi, EnginesPlaySideBySide) {
  // Engine 1 exists only once the mock has two engines; with one, a recall with superSourceId 1 is
  // refused with 400.
  ASSERT_EQ(api().put("/api/v1/settings", OJson{{"mockSuperSourceCount", 2}}).status, 200);
  auto first = recall_async(daemon().port(), recall_body(3, 800, 0));
  auto second = recall_async(daemon().port(), recall_body(4, 800, 1));
  // The two 800 ms moves are started together, so they normally overlap. If superseding were not
  // kept apart by engine, one of the two would come back as superseded.
  EXPECT_EQ(first.get().json()["result"], "completed");
  EXPECT_EQ(second.get().json()["result"], "completed");
  const OJson engines = api().get("/api/v1/state").json()["superSources"];
  EXPECT_EQ(engines[0]["boxes"], as_reported(full_screen_layout(3)["boxes"]));
  EXPECT_EQ(engines[1]["boxes"], as_reported(full_screen_layout(4)["boxes"]));
}

TEST_F(RecallsApi, ChangingTheTargetCancels) {
  const OJson before = engine_boxes(api());
  auto running = recall_async(daemon().port(), recall_body(8, 5000));
  ASSERT_TRUE(under_way(api(), before)) << "the recall did not begin";
  // An empty host selects the mock, which is already in use here. Posting it still counts as
  // changing the target and cancels the running recall.
  ASSERT_EQ(api().post("/api/v1/connection", OJson{{"host", ""}}).status, 200);
  // 2 s is far less than the 5000 ms move, so an answer within it cannot come from the move having
  // run its course.
  ASSERT_EQ(running.wait_for(2s), std::future_status::ready);
  const auto answer = running.get();
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json()["result"], "cancelled");
  EXPECT_EQ(answer.json()["reason"], "The switcher was changed while the recall was under way.");
  // A cancelled answer still carries the plan and the members that identify the request, so the
  // caller can tell which recall was ended.
  for (const char* member : {"plan", "presetId", "superSourceId", "live"}) EXPECT_TRUE(answer.json().contains(member)) << member;
}

TEST_F(RecallsApi, StatusStaysQuickWhileRecallsAreHeld) {
  std::vector<std::future<HttpAnswer>> held;
  ASSERT_EQ(api().put("/api/v1/settings", OJson{{"mockSuperSourceCount", 2}}).status, 200);
  // Both snapshots are taken before a recall is sent, one per engine, since the loop below waits
  // on each engine separately.
  const OJson before[] = {engine_boxes(api(), 0), engine_boxes(api(), 1)};
  // The recalls alternate between the engines, six on each, and the sources cycle through 1 to 8.
  // For i = 9 that is source 2 on engine 1.
  for (int i = 0; i < 12; ++i) held.push_back(recall_async(daemon().port(), recall_body(1 + i % 8, 1500, i % 2)));
  for (int engine : {0, 1}) ASSERT_TRUE(under_way(api(), before[engine], engine)) << "no recall began on engine " << engine;
  for (int i = 0; i < 20; ++i) {
    // Each status request is timed on its own, so a single slow answer fails even when the average
    // is good.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(api().get("/api/v1/status").status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1000ms);
  }
  int completed = 0;
  for (auto& f : held) {
    const auto r = f.get().json()["result"];
    // Recalls on the same engine supersede one another, so both results are valid, and which
    // requests get which depends on the order of arrival.
    EXPECT_TRUE(r == "completed" || r == "superseded") << r;
    completed += r == "completed";
  }
  // The last recall to reach an engine has none after it to supersede it, so each of the two
  // engines gives at least one completed result.
  EXPECT_GE(completed, 2);
}

TEST_F(RecallsApi, TheWholeLibraryIsReadWhileRecallsAreHeld) {
  // The Editor reads every preset at once, often while recalls wait for their moves to end.
  ASSERT_EQ(api().put("/api/v1/settings", OJson{{"mockSuperSourceCount", 2}}).status, 200);
  std::vector<std::string> ids;
  for (int i = 0; i < 40; ++i) ids.push_back(create_preset("P" + std::to_string(i), full_screen_layout(1 + i % 8))["id"]);
  const OJson before[] = {engine_boxes(api(), 0), engine_boxes(api(), 1)};
  // Both engines are held with 30 s moves, long enough to outlast the 40 reads below. Shorter
  // moves could end by themselves and make the timeout checks fail.
  auto held_first = recall_async(daemon().port(), recall_body(2, 30000, 0));
  auto held_second = recall_async(daemon().port(), recall_body(3, 30000, 1));
  for (int engine : {0, 1}) ASSERT_TRUE(under_way(api(), before[engine], engine)) << "no recall began on engine " << engine;

  std::vector<std::future<HttpAnswer>> reads;
  for (const auto& id : ids) {
    // The port is read on the test's thread and copied along with the id, so the reading threads
    // do not touch the fixture. Each read has its own client, so the 40 requests can be in flight
    // together.
    reads.push_back(std::async(std::launch::async, [port = daemon().port(), id] {
      return HttpClient(port).get("/api/v1/presets/" + id);
    }));
  }
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const auto answer = reads[i].get();
    EXPECT_EQ(answer.status, 200) << ids[i];
    // Comparing the id as well as the status shows that answers are not mixed up between requests
    // served at the same time.
    EXPECT_EQ(answer.json()["id"], ids[i]);
  }
  // A wait of zero only asks for the state of the future. A timeout means the recall is still
  // unanswered, so the reads finished without waiting for it.
  EXPECT_EQ(held_first.wait_for(0s), std::future_status::timeout) << "the reads waited for a recall to end";
  EXPECT_EQ(held_second.wait_for(0s), std::future_status::timeout) << "the reads waited for a recall to end";

  // Changing the target ends both recalls now; otherwise the get() calls below would wait out the
  // 30 s moves.
  ASSERT_EQ(api().post("/api/v1/connection", OJson{{"host", ""}}).status, 200);
  EXPECT_EQ(held_first.get().json()["result"], "cancelled");
  EXPECT_EQ(held_second.get().json()["result"], "cancelled");
}

TEST_F(RecallsApi, ARecallCutShortByTheServiceStoppingSaysSo) {
  const OJson before = engine_boxes(api());
  auto running = recall_async(daemon().port(), recall_body(6, 5000));
  ASSERT_TRUE(under_way(api(), before)) << "the recall did not begin";
  // Shutdown is asked for on standard input, so the service can still answer the recall it holds
  // before it goes. A kill would only drop the connection.
  daemon().write_stdin("shutdown\n");
  ASSERT_EQ(running.wait_for(3s), std::future_status::ready);
  const auto answer = running.get();
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json()["result"], "cancelled");
  EXPECT_EQ(answer.json()["reason"], "The background service is stopping.");
}

TEST_F(RecallsApi, CompletedAndSupersededRecallsCarryNoReason) {
  const OJson before = engine_boxes(api());
  auto older = recall_async(daemon().port(), recall_body(2, 3000));
  ASSERT_TRUE(under_way(api(), before)) << "the recall did not begin";
  // This one newer recall yields both results to check: it completes itself and makes the older
  // one superseded. The reason member belongs to cancelled answers, and here it must be absent
  // rather than empty.
  const auto newer = api().post("/api/v1/recalls", recall_body(3, 100));
  ASSERT_EQ(newer.status, 200) << newer.body;
  EXPECT_EQ(newer.json()["result"], "completed");
  EXPECT_FALSE(newer.json().contains("reason")) << newer.body;
  const auto superseded = older.get();
  EXPECT_EQ(superseded.json()["result"], "superseded");
  EXPECT_FALSE(superseded.json().contains("reason")) << superseded.body;
}

TEST_F(RecallsApi, BadRequestsAreRefused) {
  // Kept as text and compared at the end, so that a refused recall that still moved a box shows up
  // as a difference.
  const auto before = api().get("/api/v1/state").body;
  // Replaces one member of an otherwise valid body, so a 400 can only be caused by that member.
  auto body_with = [](const char* member, OJson value) {
    OJson b = recall_body(2, 100);
    b[member] = std::move(value);
    return b;
  };
  OJson no_layout = recall_body(2, 100);
  no_layout.erase("superSource");
  OJson bad_box = recall_body(2, 100);
  // The other boxes and members stay as they were, so one crop value decides the refusal of the
  // whole layout.
  bad_box["superSource"]["boxes"][0]["cropTop"] = 18001;
  const std::vector<std::pair<const char*, OJson>> cases = {
      {"missing superSource", no_layout},
      {"box out of range", bad_box},
      {"engine the mock lacks", body_with("superSourceId", 1)},
      {"negative engine", body_with("superSourceId", -1)},
      {"live not boolean", body_with("live", "yes")},
      {"presetId number", body_with("presetId", 7)},
      {"motion not an object", body_with("motion", "slow")},
      {"negative duration", body_with("motion", OJson{{"masterDurationMs", -5}, {"boxes", OJson::array()}})},
  };
  for (const auto& [name, body] : cases) {
    const auto answer = api().post("/api/v1/recalls", body);
    EXPECT_EQ(answer.status, 400) << name << ": " << answer.body;
    EXPECT_FALSE(answer.error().empty()) << name;
  }
  // The right Content-Type gets this past the check that answers 415, so the 400 comes from the
  // body not being JSON.
  EXPECT_EQ(api().send("POST", "/api/v1/recalls", "nope", {{"Content-Type", "application/json"}}).status, 400);
  EXPECT_EQ(api().get("/api/v1/state").body, before);
}

}  // namespace
}  // namespace orvanta::testing
