/*
 * Checks when a stored preset counts as being on air: the engine's current boxes must show exactly
 * the preset's layout. boxes_show_layout compares two sets of boxes, stored_layouts picks the
 * usable layouts out of preset records, and companion_status joins both into the lists of verified
 * ids for each engine.
 */
#include "companion/verification.h"

#include <gtest/gtest.h>

#include "model/box_json.h"

namespace orvanta::daemon::companion {
namespace {

SuperSourceBoxes four_on() {
  SuperSourceBoxes b{};
  // Sources run from 1 to 4 and positions from 0 to 300, so the boxes are told apart.
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = BoxState{true, i + 1, i * 100, 0, 500, 0, 0, 0, 0};
  return b;
}

Json preset(const std::string& id, const SuperSourceBoxes& boxes) {
  return Json{{"id", id}, {"name", id}, {"superSource", Json{{"id", 0}, {"boxes", boxes_json(boxes)}}}};
}

TEST(Verification, ExactLayoutOnly) {
  const auto current = four_on();
  EXPECT_TRUE(boxes_show_layout(current, current));
  struct Case {
    const char* name;
    std::function<void(SuperSourceBoxes&)> change;
    bool verified;
  };
  const Case cases[] = {
      {"other source", [](SuperSourceBoxes& b) { b[0].source = 9; }, false},
      {"moved", [](SuperSourceBoxes& b) { b[1].x += 1; }, false},
      {"resized", [](SuperSourceBoxes& b) { b[2].size = 501; }, false},
      {"cropped", [](SuperSourceBoxes& b) { b[3].crop_left = 10; }, false},
      {"switched off", [](SuperSourceBoxes& b) { b[3].enabled = false; }, false},
  };
  // Each case changes one field of one box in a fresh copy, so a failure points to the field that
  // was not compared.
  for (const auto& c : cases) {
    auto layout = current;
    c.change(layout);
    EXPECT_EQ(boxes_show_layout(current, layout), c.verified) << c.name;
  }
  // A box that is off on both sides may differ in everything else.
  auto a = current;
  auto b = current;
  a[2].enabled = b[2].enabled = false;
  b[2].source = 42;
  b[2].x = -3000;
  EXPECT_TRUE(boxes_show_layout(a, b));
}

TEST(Verification, StatusPerEngine) {
  const auto zero = four_on();
  auto one = four_on();
  one[0].source = 8;
  Json no_layout = preset("p-no-layout", zero);
  no_layout.erase("superSource");
  Json number_id = preset("", zero);
  number_id["id"] = 7;
  // Five records go in and two drop out: one has no layout, one has a number as its id. The order
  // is kept, which puts "p-one" at position 1.
  const auto layouts = stored_layouts(shared_records({preset("p-zero", zero), no_layout, preset("p-one", one), number_id,
                                                      preset("p-other", SuperSourceBoxes{})}));
  // Only records with a text id and a readable layout can be verified; the rest are left out.
  ASSERT_EQ(layouts.size(), 3u);
  EXPECT_EQ(layouts[1].id, "p-one");
  EXPECT_EQ(layouts[1].boxes, one);
  const Json status = companion_status(layouts, {{0, zero}, {1, one}});
  // The plain list equals engine 0's. "p-one" shows on engine 1 and so appears only under the key
  // "1", and "p-other" matches neither engine.
  EXPECT_EQ(status["verifiedPresetIds"], Json::array({"p-zero"}));
  EXPECT_EQ(status["verifiedPresetIdsBySuperSource"]["0"], Json::array({"p-zero"}));
  EXPECT_EQ(status["verifiedPresetIdsBySuperSource"]["1"], Json::array({"p-one"}));
  EXPECT_EQ(status["superSourceIds"], Json::array({0, 1}));

  // Without known boxes for an engine nothing can be verified on it.
  const Json unknown = companion_status(layouts, {{0, std::nullopt}});
  EXPECT_EQ(unknown["verifiedPresetIds"], Json::array());
}

}  // namespace
}  // namespace orvanta::daemon::companion
