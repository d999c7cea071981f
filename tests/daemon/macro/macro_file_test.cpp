/*
 * Checks how a macro is written out in its two forms, the XML file text and the binary op list,
 * and how a whole macro is built from a preset. The lower tests feed hand-made op lists to the
 * encoders and compare the result with fixture files or literal bytes, then read the bytes back.
 * The upper path goes through build_macro, which takes a preset record, a starting layout and a
 * request, and gives either a result with ops and XML or a refusal with a message. The small JSON
 * and layout helpers exist to feed that path, and several expected values follow from the numbers
 * in them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "macro/macro_binary.h"
#include "macro/macro_build.h"
#include "macro/macro_inputs.h"
#include "macro/macro_limits.h"
#include "macro/macro_xml.h"
#include "model/json.h"

namespace orvanta::daemon::macro {
namespace {

// Opens in binary mode so that line endings reach the exact comparisons unchanged. The check is an
// EXPECT because a fatal ASSERT cannot be used in a function that returns a value, so a missing
// file is recorded as a failure and the caller goes on with empty text.
std::string fixture_text(const std::string& name) {
  const std::string path = std::string(ORVANTA_SOURCE_DIR) + "/tests/fixtures/atem/macros/" + name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits on whitespace, so double spaces and line breaks between pairs do not matter, and each
// token is read in base 16: "1B" becomes 27. A token with no leading hex digit makes std::stoi
// throw, which fails the test.
std::vector<std::uint8_t> hex_bytes(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16)));
  return bytes;
}

// Box 1 of SuperSource 1 from x 0 to x -8 with one frame between.
const MacroOps kWorkedExample{
    {OpKind::BoxX, 0, 0, 0},
    {OpKind::Sleep, 0, 0, 1},
    {OpKind::BoxX, 0, 0, -800},
};

// The whole text is compared, so a change in attribute order, spacing or line endings fails here
// even when the XML still means the same.
TEST(MacroFile, WritesTheWorkedExampleAsTheSwitchersSoftwareDoes) {
  const MacroFileInfo info{"ATEM Mini Extreme", 9, "ssrc-move", "box 1 x 0 to -8"};
  const auto xml = macro_xml(info, kWorkedExample);
  ASSERT_TRUE(xml) << xml.error();
  EXPECT_EQ(*xml, fixture_text("worked-example.xml"));
}

// Encodes the three ops as one list, which also checks that ops follow each other without padding
// or a list header that the fixture lacks.
TEST(MacroBinary, EncodesTheWorkedExampleAsTheSwitcherStoresIt) {
  EXPECT_EQ(macro_op_bytes(kWorkedExample), hex_bytes(fixture_text("worked-example.hex")));
}

// One op and its exact encoding, kept together so that the same row can drive both the writing and
// the reading test.
struct OpBytes {
  MacroOp op;
  std::string bytes;
};
// Holds at least one row for each op kind, with both engines and all four box indexes among them,
// so swapping the engine and box fields shows up. A new op kind needs a row here to be covered in
// both directions.
const OpBytes kEveryOpKind[] = {
    {{OpKind::BoxX, 0, 0, -533}, "0C 00 A2 01 00 00 00 00 85 AB FA FF"},
    {{OpKind::BoxY, 1, 3, 2700}, "0C 00 A3 01 01 00 03 00 00 00 1B 00"},
    {{OpKind::BoxSize, 0, 1, 686}, "0C 00 A4 01 00 00 01 00 9E AF 00 00"},
    {{OpKind::BoxSize, 0, 0, 1000}, "0C 00 A4 01 00 00 00 00 00 00 01 00"},
    {{OpKind::BoxMaskTop, 0, 2, 18000}, "0C 00 A6 01 00 00 02 00 00 00 12 00"},
    {{OpKind::BoxMaskBottom, 0, 0, 500}, "0C 00 A7 01 00 00 00 00 00 80 00 00"},
    {{OpKind::BoxMaskLeft, 1, 0, 32000}, "0C 00 A8 01 01 00 00 00 00 00 20 00"},
    {{OpKind::BoxMaskRight, 0, 0, 1}, "0C 00 A9 01 00 00 00 00 42 00 00 00"},
    {{OpKind::BoxEnable, 1, 2, 1}, "0C 00 A0 01 01 00 02 00 01 00 00 00"},
    {{OpKind::BoxMaskEnable, 0, 3, 0}, "0C 00 A5 01 00 00 03 00 00 00 00 00"},
    {{OpKind::BoxInput, 0, 1, 3010}, "0C 00 A1 01 00 00 01 00 C2 0B 00 00"},
    {{OpKind::Sleep, 0, 0, 25}, "08 00 07 00 19 00 00 00"},
};

TEST(MacroBinary, EncodesEveryOpKindLittleEndian) {
  for (const OpBytes& c : kEveryOpKind) {
    // Each op is encoded as a list of one, so a failure points at a single row, and the message
    // gives its kind and value.
    EXPECT_EQ(macro_op_bytes({c.op}), hex_bytes(c.bytes)) << op_xml_id(c.op.kind) << " " << c.op.value;
  }
}

// Reading must give back the exact op, not a rounded neighbour, for values such as -533 or 686
// that are no round number in the file's scale.
TEST(MacroBinary, ReadsBackWhatItWritesAndTheWorkedExample) {
  for (const OpBytes& c : kEveryOpKind) {
    const auto ops = macro_ops_from_bytes(hex_bytes(c.bytes));
    ASSERT_TRUE(ops) << op_xml_id(c.op.kind) << ": " << ops.error();
    EXPECT_EQ(*ops, MacroOps{c.op}) << op_xml_id(c.op.kind) << " " << c.op.value;
  }
  // The rows above are single ops; this one shows that the reader steps correctly from one op to
  // the next when their lengths differ.
  const auto example = macro_ops_from_bytes(hex_bytes(fixture_text("worked-example.hex")));
  ASSERT_TRUE(example) << example.error();
  EXPECT_EQ(*example, kWorkedExample);
  // Device data carries junk in the bytes past each field.
  const auto junk = macro_ops_from_bytes(hex_bytes("0C 00 A0 01 00 00 01 00 01 82 89 60  0C 00 A1 01 00 00 02 00 05 00 E6 73"));
  ASSERT_TRUE(junk) << junk.error();
  // The flag must read as 1 and the input as 5. A reader that took all the remaining bytes of the
  // op as the value would get other numbers.
  EXPECT_EQ(*junk, (MacroOps{{OpKind::BoxEnable, 0, 1, 1}, {OpKind::BoxInput, 0, 2, 5}}));
  // Empty input is a success holding an empty list, so callers have to tell it apart from an
  // error.
  const auto none = macro_ops_from_bytes({});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty()) << "a slot may hold a macro of no steps";
}

// One bad op refuses the whole list, even when the op before it is good. Offsets in the message
// count from zero: the leading sleep takes 8 bytes, so the op after it is reported at byte 8.
TEST(MacroBinary, RefusesAListItDoesNotWriteNamingWhere) {
  // The last member is only a fragment the error must contain, which leaves the rest of the
  // sentence free to change.
  struct Case {
    std::string label;
    std::string bytes;
    std::string says;
  };
  const Case cases[] = {
      {"another op", "08 00 07 00 01 00 00 00  0C 00 BE 00 00 00 00 00 00 00 00 00", "byte 8"},
      {"length that does not fit its op", "0C 00 07 00 01 00 00 00 00 00 00 00", "length 12"},
      {"op cut short", "0C 00 A2 01 00 00 00 00 00 00", "cut short"},
      {"header cut short", "08 00 07 00 01 00 00 00  0C 00", "byte 8 is cut short"},
  };
  for (const Case& c : cases) {
    const auto ops = macro_ops_from_bytes(hex_bytes(c.bytes));
    ASSERT_FALSE(ops) << c.label;
    EXPECT_NE(ops.error().find(c.says), std::string::npos) << c.label << ": " << ops.error();
  }
}

// Positions are held in hundredths, sizes and crops in thousandths: -533 becomes -5.33 and 18000
// becomes 18. Whole results carry no decimal point or trailing zeros. A size of 686 comes out as
// 0.686005, not 0.686, so the text is not a plain division by 1000.
TEST(MacroFile, WritesNumbersInTheFilesScale) {
  struct Case {
    OpKind kind;
    int units;
    std::string text;
  };
  const Case cases[] = {
      {OpKind::BoxX, -533, "-5.33"},
      {OpKind::BoxX, 800, "8"},
      {OpKind::BoxY, -2700, "-27"},
      {OpKind::BoxSize, 686, "0.686005"},
      {OpKind::BoxSize, 500, "0.5"},
      {OpKind::BoxSize, 1000, "1"},
      {OpKind::BoxMaskTop, 18000, "18"},
      {OpKind::BoxMaskLeft, 0, "0"},
      {OpKind::BoxMaskRight, 32000, "32"},
  };
  for (const Case& c : cases) EXPECT_EQ(file_number(c.kind, c.units), c.text) << c.units;
}

// The unknown ids sit mostly just beside known ones, such as 21 after Camera20 and 2003 after
// Color2, to catch a range that is one too wide. An unknown id gives nullopt rather than a made-up
// name.
TEST(MacroInputs, AreTheFilesNamesAndNothingElse) {
  const std::pair<int, const char*> named[] = {
      {0, "Black"},
      {1, "Camera1"},
      {20, "Camera20"},
      {1000, "ColorBars"},
      {2001, "Color1"},
      {2002, "Color2"},
      {3010, "MediaPlayer1"},
      {3011, "MediaPlayer1Key"},
      {3041, "MediaPlayer4Key"},
      {6000, "SuperSource"},
      {10010, "ME1Program"},
      {10011, "ME1Preview"},
      {10040, "ME4Program"},
  };
  for (const auto& [id, name] : named) EXPECT_EQ(macro_input_name(id), std::optional<std::string>(name)) << id;
  for (const int unknown : {-1, 21, 999, 2003, 3012, 3050, 6001, 7001, 10012, 10050}) {
    EXPECT_EQ(macro_input_name(unknown), std::nullopt) << unknown;
  }
}

// A null motion leaves the member out altogether instead of storing a JSON null. The preset names
// engine 0 in each case, so a test can tell whether the engine came from the preset or from the
// request.
Json preset_with(const std::string& name, Json boxes, Json motion = Json()) {
  Json record{{"id", "p1"}, {"name", name}, {"superSource", {{"id", 0}, {"boxes", std::move(boxes)}}}};
  if (!motion.is_null()) record["motion"] = std::move(motion);
  return record;
}

// Takes positions in hundredths and sizes and crops in thousandths. Only the left crop can be set;
// the other three stay 0, which is enough to turn a box's mask on.
Json box_json(int id, bool enabled, int source, int x, int y, int size, int crop_left = 0) {
  return Json{{"id", id}, {"enabled", enabled}, {"source", source}, {"x", x}, {"y", y}, {"size", size}, {"cropTop", 0}, {"cropRight", 0}, {"cropBottom", 0}, {"cropLeft", crop_left}};
}

// Boxes 0 and 1 start on and 2 and 3 off, with sources 1 to 4 and x at 0, -1000, -2000 and -3000.
// Tests below count on these sources when they list the inputs a macro should name.
SuperSourceBoxes start_layout() {
  SuperSourceBoxes boxes;
  for (int i = 0; i < 4; ++i) {
    boxes[i].enabled = i < 2;
    boxes[i].source = i + 1;
    boxes[i].x = -1000 * i;
    boxes[i].size = 400;
  }
  return boxes;
}

// Puts box values at their limits (x 4800 and -4800, y -2700 and 2700, size 70 and 1000, left crop
// 32000) so that any overshoot during the move leaves the allowed range.
TEST(MacroFile, HasTheShapeOfTheSwitchersFilesWithNamesEscapedAndNumbersInRange) {
  const std::string tricky = "Wide <&> \"two\" 'shot' é";
  const Json preset = preset_with(tricky, Json::array({box_json(0, true, 1000, 4800, -2700, 1000, 32000),
                                                       box_json(1, false, 2, 0, 0, 400), box_json(2, true, 3010, -4800, 2700, 70),
                                                       box_json(3, true, 0, 100, 100, 200)}));
  MacroRequest request;
  request.super_source_id = 1;
  request.index = 99;
  auto built = build_macro(preset, start_layout(), request, 30, "Switcher \"A\" & <B>");
  ASSERT_TRUE(built) << built.refusal().message;

  pugi::xml_document document;
  // Parsing undoes the escaping, so comparing the attributes with the raw strings below proves
  // that the markup characters and quotes were escaped on the way out.
  ASSERT_TRUE(document.load_string(built->xml.c_str())) << built->xml;
  const pugi::xml_node profile = document.child("Profile");
  EXPECT_STREQ(profile.attribute("majorVersion").value(), "1");
  EXPECT_STREQ(profile.attribute("product").value(), "Switcher \"A\" & <B>");
  const pugi::xml_node macro = profile.child("MacroPool").child("Macro");
  EXPECT_STREQ(macro.attribute("index").value(), "99");
  EXPECT_EQ(std::string(macro.attribute("name").value()), tricky);
  EXPECT_TRUE(macro.attribute("description"));
  EXPECT_FALSE(macro.next_sibling("Macro"));
  EXPECT_STREQ(profile.child("MacroControl").attribute("loop").value(), "False");
  // The order of the children matters here as well as their presence: the pool comes before the
  // control element.
  EXPECT_EQ(std::string(profile.first_child().name()), "MacroPool");

  // The attribute an op keeps its value in, with inclusive bounds in the file's scale, not in box
  // units.
  struct Range {
    const char* attribute;
    double low;
    double high;
  };
  // The bounds are the box unit limits divided down, for example 4800 / 100 = 48 for x and 70 /
  // 1000 = 0.07 for the smallest size.
  const std::map<std::string, Range> ranges{
      {"SuperSourceV2BoxXPosition", {"xPosition", -48, 48}},
      {"SuperSourceV2BoxYPosition", {"yPosition", -27, 27}},
      {"SuperSourceV2BoxSize", {"size", 0.07, 1}},
      {"SuperSourceV2BoxMaskTop", {"top", 0, 18}},
      {"SuperSourceV2BoxMaskBottom", {"bottom", 0, 18}},
      {"SuperSourceV2BoxMaskLeft", {"left", 0, 32}},
      {"SuperSourceV2BoxMaskRight", {"right", 0, 32}},
  };
  std::size_t ops = 0;
  // As a set it drops order and repeats. Boxes 0, 2 and 3 change input, so their starting inputs
  // appear; box 1 stays on input 2, and Camera2 is named only as part of the preset's layout.
  std::set<std::string> inputs;
  for (const pugi::xml_node op : macro.children()) {
    ++ops;
    ASSERT_STREQ(op.name(), "Op");
    const std::string id = op.attribute("id").value();
    // The order the switcher's software writes: id, then the engine and box, then the value.
    ASSERT_STREQ(op.first_attribute().name(), "id");
    // A sleep belongs to no engine or box, so it has to leave the loop before the checks on those
    // attributes. A missing frames attribute reads as 0 and fails.
    if (id == "MacroSleep") {
      EXPECT_GE(op.attribute("frames").as_int(), 1);
      continue;
    }
    EXPECT_STREQ(op.first_attribute().next_attribute().name(), "superSource");
    // The preset says engine 0 and the request says 1, so this shows that the request decides.
    EXPECT_STREQ(op.attribute("superSource").value(), "1") << id;
    // The fallback of -1 keeps a missing attribute from passing as box 0.
    const int box = op.attribute("boxIndex").as_int(-1);
    EXPECT_TRUE(box >= 0 && box <= 3) << id;
    if (id == "SuperSourceV2BoxInput") {
      inputs.insert(op.attribute("input").value());
    } else if (id == "SuperSourceV2BoxEnable" || id == "SuperSourceV2BoxMaskEnable") {
      const std::string flag = op.attribute("enable").value();
      EXPECT_TRUE(flag == "True" || flag == "False") << flag;
    } else {
      // Stops on an op id the table does not know, before the lookup below would throw.
      ASSERT_TRUE(ranges.count(id)) << id;
      const Range& range = ranges.at(id);
      const std::string text = op.attribute(range.attribute).value();
      // Numbers must be in plain decimal form, without an exponent.
      EXPECT_EQ(text.find('e'), std::string::npos) << text;
      const double value = std::stod(text);
      EXPECT_GE(value, range.low) << id;
      EXPECT_LE(value, range.high) << id;
    }
  }
  // Each op gives exactly one element, sleeps included.
  EXPECT_EQ(ops, built->ops.size());
  // The starting inputs of the boxes whose input changes, then the preset's.
  EXPECT_EQ(inputs, (std::set<std::string>{"Camera1", "Camera3", "Camera4", "ColorBars", "Camera2", "MediaPlayer1", "Black"}));
}

// Input 7001 has no entry in the name table, so the build is refused instead of writing a file
// with an unusable input. The message counts boxes from one: box id 0 is "Box 1".
TEST(MacroFile, RefusesAnInputItHasNoNameFor) {
  const Json preset = preset_with("odd", Json::array({box_json(0, true, 7001, 0, 0, 500)}));
  auto built = build_macro(preset, start_layout(), MacroRequest{}, 30, "ATEM");
  ASSERT_FALSE(built);
  EXPECT_NE(built.refusal().message.find("7001"), std::string::npos) << built.refusal().message;
  EXPECT_NE(built.refusal().message.find("Box 1"), std::string::npos) << built.refusal().message;
}

TEST(MacroFile, TakesThePresetsNameCutToWhatTheSwitcherHolds) {
  // The limit is 63 bytes. The 62 letters and the two-byte é make 64, so a plain cut at 63 would
  // keep half a character; the name must fall back to 62 bytes.
  const std::string long_name = std::string(62, 'a') + "\xC3\xA9" + "tail";  // é straddles the cut
  const Json preset = preset_with(long_name, Json::array({box_json(0, true, 1, 0, 0, 500)}));
  auto built = build_macro(preset, start_layout(), MacroRequest{}, 30, "ATEM");
  ASSERT_TRUE(built) << built.refusal().message;
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(built->xml.c_str()));
  EXPECT_EQ(std::string(document.child("Profile").child("MacroPool").child("Macro").attribute("name").value()),
            std::string(62, 'a'));
}

TEST(MacroFile, RefusesAMoveAboveTheHardLimitNamingBoth) {
  // Four boxes moving every field for a long time at the highest rate.
  Json boxes = Json::array();
  // Target x is 4000, 2000, 0 and -2000 against a start of 0, -1000, -2000 and -3000, so no box
  // stands still. Over 120 seconds at 60 frames a second that is about 7200 frames of changes.
  for (int i = 0; i < 4; ++i) boxes.push_back(box_json(i, true, i + 1, 4000 - 2000 * i, 2000, 900, 30000));
  Json motion{{"masterDurationMs", 120000}};
  const Json preset = preset_with("long", boxes, motion);
  auto built = build_macro(preset, start_layout(), MacroRequest{}, 60, "ATEM");
  ASSERT_FALSE(built);
  const std::string& message = built.refusal().message;
  EXPECT_NE(message.find(std::to_string(kMacroOpHardLimit)), std::string::npos) << message;
  const std::size_t at = message.find("would hold ");
  // Must stop the test when the phrase is missing, since the offset added below would wrap round
  // from npos.
  ASSERT_NE(at, std::string::npos) << message;
  // "would hold " is 11 characters long, so the text from there starts with the count, and
  // std::stoul stops at the first character that is not a digit. Rewording the message means
  // changing both the phrase and the 11.
  EXPECT_GT(std::stoul(message.substr(at + 11)), kMacroOpHardLimit) << message;
}

}  // namespace
}  // namespace orvanta::daemon::macro
