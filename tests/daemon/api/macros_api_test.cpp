// GET presets/{id}/macro: the macro file of a preset's move, and the requests it refuses.
#include <pugixml.hpp>

#include "api_fixture.h"

namespace orvanta::testing {
namespace {

using MacrosApi = DaemonTest;

// Gives the boxes four consecutive sources, so a call with 1 uses inputs 1 to 4 and a call with 5
// uses 5 to 8, with no input in common. The fourth argument to box_record steps through 1200, 400,
// -400 and -1200, which keeps the boxes distinct from each other.
OJson four_box_layout(int first_source) {
  OJson boxes = OJson::array();
  for (int i = 0; i < 4; ++i) boxes.push_back(box_record(i, true, first_source + i, 1200 - 800 * i, 300, 300, 0, 0, 0, 2000));
  return OJson{{"id", 0}, {"boxes", boxes}};
}

// Counts the Op elements directly under the first Macro. In pugixml a missing child is an empty
// node whose children can still be walked, so a file without the expected nesting counts as 0
// instead of crashing, and the comparison with the header then reports it.
std::size_t op_count(const pugi::xml_document& document) {
  std::size_t count = 0;
  for (const auto op : document.child("Profile").child("MacroPool").child("Macro").children("Op")) {
    (void)op;
    ++count;
  }
  return count;
}

TEST_F(MacrosApi, GivesTheMacroFileOfAPresetsMove) {
  // The ampersand has to be escaped in the XML. The test parses the answer and expects the plain
  // name back, so an unescaped or doubly escaped name fails.
  const std::string id = create_preset("Four & more", four_box_layout(1), uniform_motion(500))["id"];
  const auto answer = api().get("/api/v1/presets/" + id + "/macro?index=4");
  ASSERT_EQ(answer.status, 200) << answer.body;
  // Finding the text at position 0 makes this a prefix test, so a parameter such as a charset may
  // follow the type.
  EXPECT_EQ(answer.header("Content-Type").rfind("application/xml", 0), 0u) << answer.header("Content-Type");
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(answer.body.c_str())) << answer.body;
  const auto macro = document.child("Profile").child("MacroPool").child("Macro");
  EXPECT_STREQ(macro.attribute("index").value(), "4");
  EXPECT_STREQ(macro.attribute("name").value(), "Four & more");
  // Without the switcher's frame rate every animation frame waits one switcher frame.
  EXPECT_EQ(answer.header("Orvanta-Macro-Animation-Rate"), "30");
  EXPECT_EQ(answer.header("Orvanta-Macro-Sleep-Frames"), "1");
  EXPECT_EQ(answer.header("Orvanta-Macro-Ops"), std::to_string(op_count(document)));
  EXPECT_FALSE(answer.header("Orvanta-Macro-Ops-Limit").empty());
  // The header states one wait for the whole macro, so no sleep op may carry a different frame
  // count.
  for (const auto sleep : macro.select_nodes("Op[@id='MacroSleep']")) {
    EXPECT_STREQ(sleep.node().attribute("frames").value(), "1");
  }
}

TEST_F(MacrosApi, SaysWhichRateTheFramesWereComputedAtAndNamesTheMacroAsAsked) {
  const std::string id = create_preset("Wide", four_box_layout(1), uniform_motion(400))["id"];
  // Sources 5 to 8 here and 1 to 4 in the target let the first input written show which layout the
  // macro starts from.
  const std::string start = create_preset("Start", four_box_layout(5), uniform_motion(400))["id"];
  const auto answer =
      api().get("/api/v1/presets/" + id + "/macro?switcherFrameRate=50&from=" + start + "&name=Go%20%3Cwide%3E&superSourceId=0");
  ASSERT_EQ(answer.status, 200) << answer.body;
  // The show's 30 frames a second do not fit evenly into 50 switcher frames. The expected answer
  // is 25, where each animation frame waits 2 switcher frames: 25 x 2 = 50.
  EXPECT_EQ(answer.header("Orvanta-Macro-Animation-Rate"), "25");
  EXPECT_EQ(answer.header("Orvanta-Macro-Sleep-Frames"), "2");
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(answer.body.c_str())) << answer.body;
  const auto macro = document.child("Profile").child("MacroPool").child("Macro");
  EXPECT_STREQ(macro.attribute("name").value(), "Go <wide>");
  // Starting from the other preset, the inputs first written are that preset's.
  const auto first_input = macro.select_node("Op[@id='SuperSourceV2BoxInput']").node();
  EXPECT_STREQ(first_input.attribute("input").value(), "Camera5");
}

TEST_F(MacrosApi, ALowerAnimationRateForTheMacroMakesItSmaller) {
  const std::string id = create_preset("Long", four_box_layout(1), uniform_motion(2000))["id"];
  const auto at_show_rate = api().get("/api/v1/presets/" + id + "/macro");
  const auto lower = api().get("/api/v1/presets/" + id + "/macro?animationRate=10");
  ASSERT_EQ(at_show_rate.status, 200) << at_show_rate.body;
  ASSERT_EQ(lower.status, 200) << lower.body;
  // The switcher is taken to run at the show's 30 frames a second, so each of the 10 waits three.
  EXPECT_EQ(lower.header("Orvanta-Macro-Animation-Rate"), "10");
  EXPECT_EQ(lower.header("Orvanta-Macro-Sleep-Frames"), "3");
  // The exact counts are left open and just their order is checked: the same 2000 ms move needs
  // fewer frames at 10 a second than at 30, and therefore fewer ops.
  EXPECT_LT(std::stoi(lower.header("Orvanta-Macro-Frames")), std::stoi(at_show_rate.header("Orvanta-Macro-Frames")));
  EXPECT_LT(std::stoi(lower.header("Orvanta-Macro-Ops")), std::stoi(at_show_rate.header("Orvanta-Macro-Ops")));
  // Stored in the switcher, the macro is the file's.
  const auto stored = api().post("/api/v1/presets/" + id + "/macro", OJson{{"index", 2}, {"animationRate", 10}});
  ASSERT_EQ(stored.status, 200) << stored.body;
  EXPECT_EQ(stored.json()["animationRate"], 10);
  // The stored macro goes to slot 2 while the file was requested without a slot. The slot must not
  // change how many ops the macro has.
  EXPECT_EQ(stored.header("Orvanta-Macro-Ops"), lower.header("Orvanta-Macro-Ops"));
}

TEST_F(MacrosApi, RefusesWhatItCannotWriteWithASentence) {
  const std::string id = create_preset("Plain", four_box_layout(1), uniform_motion(300))["id"];
  OJson odd_layout = full_screen_layout(1);
  // The library accepts source 21 when the preset is created. The refusal is expected later, when
  // a macro has to name that input.
  odd_layout["boxes"][0]["source"] = 21;
  const std::string odd = create_preset("Odd input", odd_layout)["id"];
  // At the show's 30 frames a second, 120000 ms is 120 x 30 = 3600 animation frames, enough to
  // take the macro past its op limit.
  const std::string slow = create_preset("Slow", four_box_layout(2), uniform_motion(120000))["id"];
  struct Case {
    std::string label;
    std::string path;
    int status;
    std::string says;
  };
  // An unknown preset in the path is a missing resource and gives 404, whereas an unknown preset
  // in the from parameter is a bad argument and gives 400.
  const Case cases[] = {
      {"unknown preset", "/api/v1/presets/nope/macro", 404, "nope"},
      {"engine out of range", "/api/v1/presets/" + id + "/macro?superSourceId=2", 400, "superSourceId"},
      {"engine not a number", "/api/v1/presets/" + id + "/macro?superSourceId=one", 400, "superSourceId"},
      {"slot out of range", "/api/v1/presets/" + id + "/macro?index=100", 400, "index"},
      {"unknown start", "/api/v1/presets/" + id + "/macro?from=nope", 400, "nope"},
      {"bad switcher rate", "/api/v1/presets/" + id + "/macro?switcherFrameRate=0", 400, "switcherFrameRate"},
      {"bad animation rate", "/api/v1/presets/" + id + "/macro?animationRate=61", 400, "animationRate"},
      {"input with no macro name", "/api/v1/presets/" + odd + "/macro", 400, "input 21"},
      {"over the limit", "/api/v1/presets/" + slow + "/macro", 400, "would hold"},
  };
  for (const Case& c : cases) {
    const auto answer = api().get(c.path);
    EXPECT_EQ(answer.status, c.status) << c.label << ": " << answer.body;
    // If the answer has no error member this yields empty text, so the search below fails under
    // the case's label instead of an exception ending the loop.
    const std::string error = answer.json().value("error", "");
    EXPECT_NE(error.find(c.says), std::string::npos) << c.label << ": " << error;
  }
}

}  // namespace
}  // namespace orvanta::testing
