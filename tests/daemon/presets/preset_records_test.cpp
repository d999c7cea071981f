/*
 * Checks the life of a preset record: a request body is validated, turned into a new record with
 * members the service sets itself, changed by later updates, and shortened to a summary. It also
 * covers the check of a whole library and the choice of how strictly an update's motion names are
 * judged. The tests start from one complete, valid body and alter only what they are about.
 */
#include "presets/preset_records.h"

#include <gtest/gtest.h>

#include <regex>

namespace orvanta::daemon {
namespace {

// A single box is enough for a valid layout; the tests reach into boxes[0] to spoil it.
Json layout() {
  return Json{{"id", 0},
              {"boxes", Json::array({Json{{"id", 0}, {"enabled", true}, {"source", 1}, {"x", 0}, {"y", 0}, {"size", 400}, {"cropTop", 0}, {"cropRight", 0}, {"cropBottom", 0}, {"cropLeft", 0}}})}};
}

// colourTag is a member the service does not know, put here to show that such members are kept.
Json body() {
  return Json{{"name", "Two shot"}, {"superSource", layout()}, {"motion", Json{{"masterDurationMs", 500}}}, {"widescreenGridSubdivisions", 16}, {"squareGridSubdivisions", 32}, {"squareGrid", false}, {"colourTag", "red"}};
}

TEST(PresetRecords, NewRecordHasServiceMembers) {
  const Json source = preset_source("mock", "Mock");
  // The client claims its own id and creation time, and both must be overwritten by the service's
  // values.
  Json with_claims = body();
  with_claims["id"] = "chosen-by-client";
  with_claims["createdAt"] = "1999-01-01T00:00:00.000Z";
  const Json r = new_preset_record(with_claims, source);
  EXPECT_EQ(r["schemaVersion"], 1);
  // The pattern is that of a random UUID: the third group starts with 4 and the fourth with 8, 9,
  // a or b.
  EXPECT_TRUE(std::regex_match(r["id"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << r["id"];
  EXPECT_TRUE(std::regex_match(r["createdAt"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
  // A new record has not been updated yet, so both times must be equal, which needs a single
  // reading of the clock.
  EXPECT_EQ(r["createdAt"], r["updatedAt"]);
  EXPECT_EQ(r["source"], source);
  EXPECT_EQ(r["name"], "Two shot");
  EXPECT_EQ(r["motion"]["masterDurationMs"], 500);
  EXPECT_EQ(r["colourTag"], "red");  // unknown members travel with the record
  EXPECT_EQ(r["squareGridSubdivisions"], 32);
  // Two records from the same body must still get different ids.
  EXPECT_NE(new_preset_record(body(), source)["id"], r["id"]);
}

TEST(PresetRecords, UpdateKeepsIdentityAndStoredMotion) {
  const Json stored = new_preset_record(body(), preset_source("mock", nullptr));
  // The change tries to replace the id and creation time, and leaves out the motion and colourTag.
  // The first two must be ignored, and the last two taken over from the stored record.
  Json change = Json{{"name", "Renamed"}, {"superSource", layout()}, {"id", "other"}, {"createdAt", "x"}};
  const Json r = updated_preset_record(stored, change);
  EXPECT_EQ(r["id"], stored["id"]);
  EXPECT_EQ(r["createdAt"], stored["createdAt"]);
  EXPECT_EQ(r["name"], "Renamed");
  EXPECT_EQ(r["motion"], stored["motion"]);
  EXPECT_EQ(r["colourTag"], "red");
  // Motion that is present in the change does replace the stored one.
  change["motion"] = Json{{"masterDurationMs", 2000}};
  EXPECT_EQ(updated_preset_record(stored, change)["motion"]["masterDurationMs"], 2000);
}

TEST(PresetRecords, BodyChecks) {
  struct Case {
    const char* name;
    // Each case spoils or trims a fresh copy of the valid body, so the outcome depends on that one
    // change alone.
    std::function<void(Json&)> change;
    bool ok;
  };
  // The motion and the grid settings may be missing, and the motion may also be null, but the name
  // and superSource are required. A member that is present must have the right kind: the text "16"
  // is no number and 1 is no flag.
  const Case cases[] = {
      {"complete", [](Json&) {}, true},
      {"no motion", [](Json& b) { b.erase("motion"); }, true},
      {"null motion", [](Json& b) { b["motion"] = nullptr; }, true},
      {"no grid", [](Json& b) { b.erase("squareGrid"); b.erase("widescreenGridSubdivisions"); }, true},
      {"no superSource", [](Json& b) { b.erase("superSource"); }, false},
      {"null superSource", [](Json& b) { b["superSource"] = nullptr; }, false},
      {"no name", [](Json& b) { b.erase("name"); }, false},
      {"numeric name", [](Json& b) { b["name"] = 3; }, false},
      {"motion text", [](Json& b) { b["motion"] = "fast"; }, false},
      {"grid text", [](Json& b) { b["squareGridSubdivisions"] = "16"; }, false},
      {"squareGrid number", [](Json& b) { b["squareGrid"] = 1; }, false},
      {"box out of range", [](Json& b) { b["superSource"]["boxes"][0]["size"] = 5000; }, false},
  };
  for (const auto& c : cases) {
    Json b = body();
    c.change(b);
    EXPECT_EQ(validate_preset_body(b).ok(), c.ok) << c.name;
  }
}

TEST(PresetRecords, LibraryChecksEveryRecordAndIds) {
  const Json a = new_preset_record(body(), preset_source("mock", nullptr));
  const Json b = new_preset_record(body(), preset_source("mock", nullptr));
  EXPECT_TRUE(validate_library(Json::array({a, b})).ok());
  EXPECT_TRUE(validate_library(Json::array()).ok());
  // The ids collide only at the second record, and counting starts from 1, hence "Preset 2".
  auto dup = validate_library(Json::array({a, a}));
  ASSERT_FALSE(dup);
  EXPECT_NE(dup.error().find("Preset 2"), std::string::npos);
  // The first record is valid, so the error must point to the one holding the x that is out of
  // range.
  Json bad = b;
  bad["superSource"]["boxes"][0]["x"] = 99999;
  auto s = validate_library(Json::array({a, bad}));
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().find("Preset 2"), std::string::npos) << s.error();
  Json no_id = a;
  no_id.erase("id");
  EXPECT_FALSE(validate_library(Json::array({no_id})));
  EXPECT_FALSE(validate_library(Json::object()));
}

TEST(PresetRecords, AnUpdateJudgesMotionNamesUnlessItCarriesTheStoredMotionBack) {
  using motion::UnknownNames;
  // This name is unknown to the easing curves, as a library stored earlier may hold it. Sending
  // that motion back unchanged must not be refused, while a different motion is judged strictly.
  const Json odd_motion{{"boxes", Json::array({Json{{"easing", "ease-out-bounce"}}})}};
  Json stored = body();
  stored["motion"] = odd_motion;
  Json other_motion = odd_motion;
  other_motion["boxes"][0]["easing"] = "bounce";
  Json without_motion = body();
  without_motion.erase("motion");
  Json stored_without_motion = stored;
  stored_without_motion.erase("motion");
  struct Case {
    const char* name;
    std::optional<Json> stored;
    Json body;
    UnknownNames expected;
  };
  // Only a motion equal to the stored one earns the lenient reading. Without a stored preset there
  // is nothing to compare with, and a null motion against a stored record that has none does not
  // count as carried back.
  const Case cases[] = {
      {"the stored motion carried back", stored, stored, UnknownNames::MeanDefault},
      {"another motion", stored, Json{{"motion", other_motion}}, UnknownNames::Refuse},
      {"no such preset", std::nullopt, stored, UnknownNames::Refuse},
      {"a stored preset without motion", stored_without_motion, Json{{"motion", nullptr}}, UnknownNames::Refuse},
      {"a body without motion", stored, without_motion, UnknownNames::Refuse},
      {"a body that is no object", stored, Json::array(), UnknownNames::Refuse},
  };
  for (const auto& c : cases) {
    // A null pointer stands for "no such preset"; otherwise the pointer refers to the record
    // inside the case, which outlives the call.
    EXPECT_EQ(update_motion_names(c.stored ? &*c.stored : nullptr, c.body), c.expected) << c.name;
  }
}

TEST(PresetRecords, SummaryCopiesBoxes) {
  const Json r = new_preset_record(body(), preset_source("mock", "Mock"));
  const Json s = preset_summary(r);
  EXPECT_EQ(s["id"], r["id"]);
  EXPECT_EQ(s["name"], r["name"]);
  EXPECT_EQ(s["createdAt"], r["createdAt"]);
  EXPECT_EQ(s["source"], r["source"]);
  // The boxes move from inside superSource to the top level of the summary, and the motion is left
  // out.
  EXPECT_EQ(s["boxes"], r["superSource"]["boxes"]);
  EXPECT_FALSE(s.contains("motion"));
}

}  // namespace
}  // namespace orvanta::daemon
