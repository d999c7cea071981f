/*
 * Checks the reading and writing of box records as JSON. parse_box_record turns one record into an
 * id and a state, parse_super_source does so for a list of boxes, boxes_json writes a full layout,
 * and overlay_boxes lays parsed entries over an existing one. Most tests change a single member of
 * one valid record.
 */
#include "model/box_json.h"

#include <gtest/gtest.h>

namespace orvanta::daemon {
namespace {

// Several members sit exactly on their limits (x -4800, y 2700, size 70, top 18000, right 32000),
// so the tests that accept this record also show that the limits are inclusive.
Json good_box(int id = 0) {
  return Json{{"id", id}, {"enabled", true}, {"source", 3}, {"x", -4800}, {"y", 2700}, {"size", 70}, {"cropTop", 18000}, {"cropRight", 32000}, {"cropBottom", 0}, {"cropLeft", 1}};
}

TEST(BoxJson, ReadsBothCropFormsAlike) {
  auto flat = parse_box_record(good_box(2));
  ASSERT_TRUE(flat) << flat.error();
  Json nested = good_box(2);
  // The flat members are removed first, so the values can only come from the nested form.
  for (const char* m : {"cropTop", "cropRight", "cropBottom", "cropLeft"}) nested.erase(m);
  nested["crop"] = Json{{"top", 18000}, {"right", 32000}, {"bottom", 0}, {"left", 1}};
  auto other = parse_box_record(nested);
  ASSERT_TRUE(other) << other.error();
  EXPECT_EQ(flat->id, 2);
  EXPECT_EQ(flat->state, other->state);
  EXPECT_EQ(flat->state.crop_top, 18000);
  EXPECT_EQ(flat->state.crop_right, 32000);
  EXPECT_EQ(flat->state.crop_left, 1);
  EXPECT_EQ(flat->state.x, -4800);
}

// Each numeric case is one step past a limit or of the wrong kind. Messages count boxes from one,
// so id 0 is "Box 1"; a bad id leaves no box to name and the text says "Box id" instead. The
// number 1 does not pass for true.
TEST(BoxJson, RefusesValuesOutsideSwitcherUnits) {
  struct Case {
    const char* member;
    Json value;
    const char* words;
  };
  const Case cases[] = {
      {"x", 4801, "Box 1 x must be a whole number from -4800 to 4800."},
      {"x", -4801, "Box 1 x"},
      {"y", 2701, "Box 1 y"},
      {"size", 69, "Box 1 size must be a whole number from 70 to 1000."},
      {"size", 1001, "Box 1 size"},
      {"cropTop", 18001, "Box 1 cropTop"},
      {"cropBottom", -1, "Box 1 cropBottom"},
      {"cropLeft", 32001, "Box 1 cropLeft"},
      {"x", 1.5, "Box 1 x"},
      {"x", "0", "Box 1 x"},
      {"source", -1, "Box 1 source"},
      {"enabled", 1, "Box 1 enabled must be true or false."},
      {"id", 4, "Box id"},
  };
  for (const auto& c : cases) {
    Json box = good_box();
    box[c.member] = c.value;
    auto parsed = parse_box_record(box);
    ASSERT_FALSE(parsed) << c.member << "=" << c.value.dump();
    EXPECT_NE(parsed.error().find(c.words), std::string::npos) << parsed.error();
  }
}

// JSON keeps 100.0 as a floating-point value, so the reader has to go by the value and not the
// stored type; 1.5 is still refused above.
TEST(BoxJson, WholeNumbersMayBeWrittenWithAFraction) {
  Json box = good_box();
  box["x"] = 100.0;
  auto parsed = parse_box_record(box);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->state.x, 100);
}

// A missing list and an empty one are both refused, and so is a repeated box, since it would be
// unclear which entry counts. The engine id may be absent, boxes may come in any order, and a
// partial list is accepted.
TEST(BoxJson, SuperSourceNeedsDistinctBoxes) {
  EXPECT_EQ(parse_super_source(Json{{"id", 0}, {"boxes", Json::array()}}).error(), "Preset does not contain a SuperSource box");
  EXPECT_FALSE(parse_super_source(Json{{"id", 0}}));
  EXPECT_FALSE(parse_super_source(Json::array()));
  auto twice = parse_super_source(Json{{"boxes", Json::array({good_box(1), good_box(1)})}});
  ASSERT_FALSE(twice);
  EXPECT_NE(twice.error().find("Box 2 appears more than once"), std::string::npos);
  auto ok = parse_super_source(Json{{"boxes", Json::array({good_box(3), good_box(0)})}});
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->size(), 2u);
}

TEST(BoxJson, RecordsRoundTrip) {
  SuperSourceBoxes boxes{};
  // The four crops are 1 to 4 in the order top, bottom, left, right, while other records here list
  // right before bottom. Different values make a mix-up between two sides visible.
  boxes[1] = BoxState{true, 7, 100, -200, 300, 1, 2, 3, 4};
  const Json list = boxes_json(boxes);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1]["id"], 1);
  EXPECT_EQ(list[1]["cropTop"], 1);
  EXPECT_EQ(list[1]["cropBottom"], 2);
  EXPECT_EQ(list[1]["cropLeft"], 3);
  EXPECT_EQ(list[1]["cropRight"], 4);
  auto back = parse_super_source(Json{{"boxes", list}});
  ASSERT_TRUE(back) << back.error();
  // All four boxes were written, so laying them over a default layout must give back the original
  // in full.
  EXPECT_EQ(overlay_boxes(SuperSourceBoxes{}, *back), boxes);
}

// A box that the entries do not name keeps its old state: box 2 still has source 9, while box 0
// takes source 3 from the record.
TEST(BoxJson, OverlayKeepsUnnamedBoxes) {
  SuperSourceBoxes base{};
  base[2].source = 9;
  auto entries = parse_super_source(Json{{"boxes", Json::array({good_box(0)})}});
  ASSERT_TRUE(entries);
  const auto out = overlay_boxes(base, *entries);
  EXPECT_EQ(out[2].source, 9);
  EXPECT_EQ(out[0].source, 3);
}

}  // namespace
}  // namespace orvanta::daemon
