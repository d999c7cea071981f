/*
 * Checks how a stored or submitted JSON record becomes a MotionSettings. Helpers build a full
 * default record, a test changes one part of it, and parse_motion returns either settings or an
 * error sentence. The second argument decides what an unknown name does: Refuse turns it into an
 * error, MeanDefault reads it as the default. Comparing the whole result with a default
 * MotionSettings shows that nothing else moved.
 */
#include "motion/motion.h"

#include <gtest/gtest.h>

#include <string>

#include "layouts.h"

namespace orvanta::daemon::motion {
namespace {

// A full-frame style record for one box in which only box 0 is enabled and the source is id + 1,
// so box 2 takes source 3. The differing values keep the four records distinguishable.
Json box_record(int id) {
  return Json{{"id", id}, {"enabled", id == 0}, {"source", id + 1}, {"x", 0}, {"y", 0}, {"size", 400}, {"cropTop", 0}, {"cropRight", 0}, {"cropBottom", 0}, {"cropLeft", 0}};
}

// The record the Editor builds from its default motion state.
Json editor_default_record() {
  Json boxes = Json::array();
  for (int id = 0; id < 4; ++id) {
    const Json pose = box_record(id);
    // The same pose serves as entry, live and exit. The id inside "live" is what ties the entry to
    // its box.
    boxes.push_back(testing::box_motion(Json{{"entry", pose}, {"live", pose}, {"exit", pose}}));
  }
  return Json{{"masterDurationMs", testing::default_motion().at("masterDurationMs")}, {"boxes", boxes}};
}

// Changes one setting of the second entry and leaves the other three at their defaults. The index
// is 1 here, but error sentences count from 1, so the tests below expect "Motion box entry 2".
Json with_box_member(const char* name, Json value) {
  Json record = editor_default_record();
  record["boxes"][1][name] = std::move(value);
  return record;
}

TEST(ParseMotion, AbsentRecordsAndMembersTakeTheDefaults) {
  // The defaults are spelled out once as literal values, because the comparisons that follow only
  // show that a parsed record equals this object, not that the object itself holds the right
  // numbers.
  const MotionSettings defaults;
  EXPECT_DOUBLE_EQ(defaults.master_duration_ms, 1000);
  for (const BoxMotion& box : defaults.boxes) {
    EXPECT_DOUBLE_EQ(box.delay_ms, 0);
    EXPECT_DOUBLE_EQ(box.duration_ms, 1000);
    EXPECT_EQ(box.easing, Easing::Cubic);
    EXPECT_EQ(box.source_transition, SourceTransition::CutMidpoint);
    EXPECT_DOUBLE_EQ(box.cut_point, 0.5);
    EXPECT_EQ(box.entry_behavior, Behavior::NearestEdge);
    EXPECT_EQ(box.exit_behavior, Behavior::NearestEdge);
    EXPECT_FALSE(box.entry_scale_from_zero);
    EXPECT_FALSE(box.exit_scale_to_zero);
  }

  // Every setting becomes null while "live" is kept, so the entries still name their boxes and
  // only the handling of null settings is tested.
  Json all_null = editor_default_record();
  for (auto& entry : all_null["boxes"]) {
    for (auto& [key, value] : entry.items()) {
      if (key != "live") value = nullptr;
    }
  }
  all_null["masterDurationMs"] = nullptr;

  // From a null record to a complete one, each input must give the same settings, even under the
  // stricter Refuse.
  const Json inputs[] = {Json(nullptr), Json::object(), Json{{"boxes", nullptr}}, Json{{"boxes", Json::array()}},
                         editor_default_record(), all_null};
  for (const Json& input : inputs) {
    const auto parsed = parse_motion(input, UnknownNames::Refuse);
    // The assertion stops the test before the result is dereferenced, since a refused record holds
    // an error and no settings.
    ASSERT_TRUE(parsed.ok()) << input.dump() << ": " << parsed.error();
    EXPECT_EQ(*parsed, defaults) << input.dump();
  }
}

TEST(ParseMotion, ReadsEveryMemberOfABox) {
  Json record = editor_default_record();
  record["masterDurationMs"] = 2000;
  // The entry at index 2 also carries live id 2, so the values are expected in boxes[2]. Each one
  // differs from its default except the duration, which differs from the master duration of 2000
  // instead; a member that was skipped would therefore show.
  Json& box = record["boxes"][2];
  box["delayMs"] = 500;
  box["durationMs"] = 1000;
  box["easing"] = "linear";
  box["sourceTransition"] = "hide-cut";
  box["cutPoint"] = 0.25;
  box["entryBehavior"] = "top-left";
  box["exitBehavior"] = "bottom-right";
  box["entryScaleFromZero"] = true;
  box["exitScaleToZero"] = true;

  const auto parsed = parse_motion(record, UnknownNames::Refuse);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_DOUBLE_EQ(parsed->master_duration_ms, 2000);
  const BoxMotion& m = parsed->boxes[2];
  EXPECT_DOUBLE_EQ(m.delay_ms, 500);
  EXPECT_DOUBLE_EQ(m.duration_ms, 1000);
  EXPECT_EQ(m.easing, Easing::Linear);
  EXPECT_EQ(m.source_transition, SourceTransition::HideCut);
  EXPECT_DOUBLE_EQ(m.cut_point, 0.25);
  EXPECT_EQ(m.entry_behavior, Behavior::TopLeft);
  EXPECT_EQ(m.exit_behavior, Behavior::BottomRight);
  EXPECT_TRUE(m.entry_scale_from_zero);
  EXPECT_TRUE(m.exit_scale_to_zero);
  // A neighbouring box keeps its default curve, so settings do not spill from one entry to
  // another.
  EXPECT_EQ(parsed->boxes[1].easing, Easing::Cubic);
}

TEST(ParseMotion, DurationDefaultsToTheMasterDuration) {
  // Only box 0 has an entry, and it gives no duration. All four boxes must still take 2500, which
  // shows that the fallback is the record's own master duration and not the built-in 1000.
  const Json record{{"masterDurationMs", 2500},
                    {"boxes", Json::array({Json{{"live", {{"id", 0}}}, {"delayMs", 100}}})}};
  const auto parsed = parse_motion(record, UnknownNames::Refuse);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  for (const BoxMotion& box : parsed->boxes) EXPECT_DOUBLE_EQ(box.duration_ms, 2500);
  EXPECT_DOUBLE_EQ(parsed->boxes[0].delay_ms, 100);
}

TEST(ParseMotion, MatchesEntriesToBoxesByLiveId) {
  Json boxes = Json::array();
  // The delay encodes the id and the entries are shuffled. Matching by position would give box 0
  // the delay 300 from the first entry; matching by live id gives it 0.
  for (int id : {3, 0, 2, 1}) boxes.push_back(Json{{"live", {{"id", id}}}, {"delayMs", id * 100}});
  // A second entry for box 3 wins over the first.
  boxes.push_back(Json{{"live", {{"id", 3}}}, {"delayMs", 999}});
  const auto parsed = parse_motion(Json{{"boxes", boxes}}, UnknownNames::Refuse);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_DOUBLE_EQ(parsed->boxes[0].delay_ms, 0);
  EXPECT_DOUBLE_EQ(parsed->boxes[1].delay_ms, 100);
  EXPECT_DOUBLE_EQ(parsed->boxes[2].delay_ms, 200);
  EXPECT_DOUBLE_EQ(parsed->boxes[3].delay_ms, 999);
}

TEST(ParseMotion, EntriesWithoutLiveGoByTheirPlace) {
  Json boxes = Json::array();
  // Without "live" the index picks the box: entry 0 sets box 0 to 10 and entry 3 sets box 3 to 40.
  // The fifth entry has no box to go to and must be ignored without failing the parse.
  for (int i = 0; i < 5; ++i) boxes.push_back(Json{{"delayMs", 10 * (i + 1)}});
  const auto parsed = parse_motion(Json{{"boxes", boxes}}, UnknownNames::Refuse);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(parsed->boxes[i].delay_ms, 10 * (i + 1));
}

// Names the Editor does not know play as the defaults there too, so a stored library holding them
// plays as the defaults here.
TEST(ParseMotion, UnknownMembersAndStoredUnknownNamesAreHarmless) {
  Json record = editor_default_record();
  record["tempo"] = "fast";
  record["boxes"][0]["wobble"] = {1, 2, 3};
  record["boxes"][0]["easing"] = "ease-out-bounce";
  record["boxes"][0]["cropAspect"] = "anything";
  record["boxes"][1]["sourceTransition"] = "fade";
  record["boxes"][2]["entryBehavior"] = "sideways";
  record["boxes"][3]["exitBehavior"] = "Top left";
  // One unknown name sits in each box, in four different members, beside members the parser does
  // not read. With MeanDefault all of it must vanish into the defaults.
  const auto parsed = parse_motion(record, UnknownNames::MeanDefault);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(*parsed, MotionSettings{});

  // Putting the default boxes back removes the unknown names but leaves "tempo" at the top level.
  // The unknown box members are then added again, so Refuse meets unknown members at both levels
  // and no unknown name.
  record["boxes"] = editor_default_record()["boxes"];
  record["boxes"][0]["wobble"] = {1, 2, 3};
  record["boxes"][0]["cropAspect"] = "anything";
  const auto asked = parse_motion(record, UnknownNames::Refuse);
  ASSERT_TRUE(asked.ok()) << asked.error();
  EXPECT_EQ(*asked, MotionSettings{}) << "unknown members are no names to judge";
}

TEST(ParseMotion, UnknownNamesAreRefusedWithTheNamesAllowedWhenAsked) {
  // Sentences are compared in full below, so the order of the names, the quotes and the final "or"
  // are part of what is checked. Adding a name to a curve or position means extending these lists.
  const std::string easings =
      "\"ease-in-out-quadratic\", \"ease-in-out-cubic\", \"ease-in-out-quartic\", \"ease-in-out-quintic\" or \"linear\".";
  const std::string behaviors =
      "\"top-left\", \"top-centre\", \"top-right\", \"bottom-left\", \"bottom-centre\", \"bottom-right\", "
      "\"left-centre\", \"right-centre\", \"left\", \"right\", \"top\", \"bottom\", \"nearest-edge\", "
      "\"nearest-corner\" or \"nearest-centre\".";
  struct Case {
    const char* member;
    const char* name;
    std::string sentence;
  };
  const Case cases[] = {
      {"easing", "ease-out-bounce", "Motion box entry 2: \"easing\" must be " + easings},
      {"easing", "Linear", "Motion box entry 2: \"easing\" must be " + easings},
      {"easing", "", "Motion box entry 2: \"easing\" must be " + easings},
      {"sourceTransition", "fade", "Motion box entry 2: \"sourceTransition\" must be \"cut-midpoint\" or \"hide-cut\"."},
      {"entryBehavior", "sideways", "Motion box entry 2: \"entryBehavior\" must be " + behaviors},
      {"exitBehavior", "Top left", "Motion box entry 2: \"exitBehavior\" must be " + behaviors},
  };
  // The same record is read under both policies: Refuse must give the exact sentence, and
  // MeanDefault must give plain defaults. This shows that the policy alone decides the outcome,
  // the empty name included.
  for (const auto& c : cases) {
    const Json record = with_box_member(c.member, c.name);
    const auto refused = parse_motion(record, UnknownNames::Refuse);
    ASSERT_FALSE(refused.ok()) << c.member << " " << c.name;
    EXPECT_EQ(refused.error(), c.sentence);
    const auto stored = parse_motion(record, UnknownNames::MeanDefault);
    ASSERT_TRUE(stored.ok()) << c.member << " " << c.name << ": " << stored.error();
    EXPECT_EQ(*stored, MotionSettings{}) << c.member << " " << c.name;
  }
}

// Every name the Editor offers is one the service knows, so nothing the Editor builds is refused.
TEST(ParseMotion, EveryOfferedNameIsAccepted) {
  // The names come from the service's own lists, so a name added there is tried here without
  // editing the test.
  for (const std::string_view name : easing_names()) {
    const auto parsed = parse_motion(with_box_member("easing", std::string(name)), UnknownNames::Refuse);
    ASSERT_TRUE(parsed.ok()) << name << ": " << parsed.error();
    // Turning the parsed value back into its name catches a name that is accepted but mapped to
    // another curve.
    EXPECT_EQ(easing_name(parsed->boxes[1].easing), name);
  }
  for (const std::string_view name : behavior_names()) {
    for (const char* member : {"entryBehavior", "exitBehavior"}) {
      const auto parsed = parse_motion(with_box_member(member, std::string(name)), UnknownNames::Refuse);
      ASSERT_TRUE(parsed.ok()) << member << " " << name << ": " << parsed.error();
      const BoxMotion& box = parsed->boxes[1];
      // Reads the field that belongs to the member just set. If the parser mixed up entry and
      // exit, the field read here would still hold nearest-edge and fail for the other names.
      EXPECT_EQ(behavior_name(std::string_view(member) == "entryBehavior" ? box.entry_behavior : box.exit_behavior), name) << member;
    }
  }
  // The transitions are listed by hand, so a new value has to be added to this list to be covered.
  for (const SourceTransition transition : {SourceTransition::CutMidpoint, SourceTransition::HideCut}) {
    const std::string name(source_transition_name(transition));
    const auto parsed = parse_motion(with_box_member("sourceTransition", name), UnknownNames::Refuse);
    ASSERT_TRUE(parsed.ok()) << name << ": " << parsed.error();
    EXPECT_EQ(parsed->boxes[1].source_transition, transition);
  }
}

// One refused record. The expected text is searched for inside the error, so a case can give the
// whole sentence or only the part that matters, while the label identifies the case on failure.
struct BadMotion {
  std::string label;
  Json record;
  std::string expected;
};

TEST(ParseMotion, BadValuesAreRefusedWithASentenceNamingTheMember) {
  // The table covers wrong kinds as well as values just outside a range: 3600001 is one above the
  // longest duration, and -1 lies below the shortest. Numbers do not stand in for flags nor flags
  // for numbers, so 1 is refused for exitScaleToZero and true for durationMs. Entries are counted
  // from 1 in the sentences, which is why a bad first element is "entry 1".
  const BadMotion cases[] = {
      {"not an object", Json::array(), "The motion settings must be an object."},
      {"text", Json("fast"), "The motion settings must be an object."},
      {"negative master", Json{{"masterDurationMs", -1}},
       "The motion's \"masterDurationMs\" must be a number of milliseconds from 0 to 3600000."},
      {"master as text", Json{{"masterDurationMs", "1000"}}, "\"masterDurationMs\" must be a number"},
      {"master too long", Json{{"masterDurationMs", 3600001}}, "\"masterDurationMs\" must be a number"},
      {"boxes not a list", Json{{"boxes", {{"id", 0}}}}, "The motion's \"boxes\" must be a list of box settings."},
      {"entry not an object", Json{{"boxes", {5}}}, "Motion box entry 1 must be an object of box settings."},
      {"negative delay", with_box_member("delayMs", -5),
       "Motion box entry 2: \"delayMs\" must be a number of milliseconds from 0 to 3600000."},
      {"duration flag", with_box_member("durationMs", true), "Motion box entry 2: \"durationMs\" must be a number"},
      {"huge duration", with_box_member("durationMs", 1e300), "Motion box entry 2: \"durationMs\" must be a number"},
      {"easing number", with_box_member("easing", 3),
       "Motion box entry 2: \"easing\" must be the name of an easing curve."},
      {"transition as a flag", with_box_member("sourceTransition", true),
       "Motion box entry 2: \"sourceTransition\" must be \"cut-midpoint\" or \"hide-cut\"."},
      {"cut point past the end", with_box_member("cutPoint", 1.5),
       "Motion box entry 2: \"cutPoint\" must be a number from 0 to 1."},
      {"entry as a list", with_box_member("entryBehavior", Json::array()),
       "Motion box entry 2: \"entryBehavior\" must be the name of an entry or exit position"},
      {"exit number", with_box_member("exitBehavior", 7), "Motion box entry 2: \"exitBehavior\" must be"},
      {"scale as text", with_box_member("entryScaleFromZero", "yes"),
       "Motion box entry 2: \"entryScaleFromZero\" must be true or false."},
      {"scale as number", with_box_member("exitScaleToZero", 1),
       "Motion box entry 2: \"exitScaleToZero\" must be true or false."},
      {"live id out of range", with_box_member("live", Json{{"id", 7}}),
       "Motion box entry 2: \"live\" must be a box record whose \"id\" is 0, 1, 2 or 3."},
      {"live id fraction", with_box_member("live", Json{{"id", 1.5}}), "\"live\" must be a box record"},
      {"live without id", with_box_member("live", Json{{"x", 0}}), "\"live\" must be a box record"},
      {"live not a record", with_box_member("live", 2), "\"live\" must be a box record"},
  };
  // A value of the wrong kind is refused whoever sends it, a stored library included.
  for (const UnknownNames unknown_names : {UnknownNames::Refuse, UnknownNames::MeanDefault}) {
    for (const auto& c : cases) {
      // MeanDefault forgives unknown names only; a value of the wrong kind or out of range fails
      // under either policy.
      const auto parsed = parse_motion(c.record, unknown_names);
      ASSERT_FALSE(parsed.ok()) << c.label;
      EXPECT_NE(parsed.error().find(c.expected), std::string::npos) << c.label << ": " << parsed.error();
    }
  }
}

TEST(ParseMotion, AcceptsTheLimitsThemselves) {
  // Both ends of each range are allowed: cut points 0 and 1, a delay of 0 and the maximum master
  // duration. The cut points are written as JSON integers, so whole numbers must be accepted where
  // fractions are.
  Json record = with_box_member("cutPoint", 0);
  record["masterDurationMs"] = kMaxMotionMs;
  record["boxes"][0]["cutPoint"] = 1;
  record["boxes"][0]["delayMs"] = 0;
  // Durations need not be whole milliseconds; half a millisecond must come through unrounded.
  record["boxes"][0]["durationMs"] = 0.5;
  const auto parsed = parse_motion(record, UnknownNames::Refuse);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_DOUBLE_EQ(parsed->boxes[1].cut_point, 0);
  EXPECT_DOUBLE_EQ(parsed->boxes[0].cut_point, 1);
  EXPECT_DOUBLE_EQ(parsed->boxes[0].duration_ms, 0.5);
}

}  // namespace
}  // namespace orvanta::daemon::motion
