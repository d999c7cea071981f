/*
 * Checks how text parameters become a macro request and how a preset's name is shortened to fit.
 * Parsing gives either a filled request or one error sentence that carries the parameter's name in
 * brackets. Numbers and names given by the caller are refused when they do not fit, while a name
 * taken from a preset goes through macro_name_from and is cut instead.
 */
#include "macro/macro_request.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace orvanta::daemon::macro {
namespace {

using Parameters = std::map<std::string, std::string>;

// Engine and slot count from zero in the request, so "one" is 0 here. The name and both rates stay
// unset rather than taking a default, which lets later code see that the caller did not choose
// them.
TEST(MacroRequest, DefaultsToEngineOneFromTheSwitcherInSlotOne) {
  const auto request = parse_macro_request({});
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->super_source_id, 0);
  EXPECT_EQ(request->from_preset, std::nullopt);
  EXPECT_EQ(request->index, 0);
  EXPECT_EQ(request->name, std::nullopt);
  EXPECT_EQ(request->switcher_frame_rate_hz, std::nullopt);
  EXPECT_EQ(request->animation_rate_hz, std::nullopt);
}

TEST(MacroRequest, ReadsEveryChoice) {
  const auto request = parse_macro_request(
      {{"superSourceId", "1"}, {"from", "abc"}, {"index", "99"}, {"name", "Two up"}, {"switcherFrameRate", "50"}, {"animationRate", "10"}});
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->super_source_id, 1);
  EXPECT_EQ(request->from_preset, std::optional<std::string>("abc"));
  EXPECT_EQ(request->index, 99);
  EXPECT_EQ(request->name, std::optional<std::string>("Two up"));
  EXPECT_EQ(request->switcher_frame_rate_hz, std::optional<int>(50));
  EXPECT_EQ(request->animation_rate_hz, std::optional<int>(10));
  // The word "switcher" gives the same result as leaving the parameter out, so a preset with that
  // id could not be picked this way.
  EXPECT_EQ(parse_macro_request({{"from", "switcher"}})->from_preset, std::nullopt);
}

// The whole text must be a number: "4 " with a trailing space and "12.5" are refused, not read up
// to the first odd character. An empty value is an error too and does not count as absent. Index
// 100 is one past the 99 accepted above.
TEST(MacroRequest, RefusesEachBadChoiceWithASentenceNamingIt) {
  struct Case {
    Parameters parameters;
    std::string names;
  };
  const Case cases[] = {
      {{{"superSourceId", "2"}}, "superSourceId"},
      {{{"superSourceId", "-1"}}, "superSourceId"},
      {{{"superSourceId", "x"}}, "superSourceId"},
      {{{"superSourceId", "0.5"}}, "superSourceId"},
      {{{"index", "100"}}, "index"},
      {{{"index", "-1"}}, "index"},
      {{{"index", ""}}, "index"},
      {{{"index", "4 "}}, "index"},
      {{{"from", ""}}, "from"},
      {{{"name", ""}}, "name"},
      {{{"name", std::string(64, 'n')}}, "name"},
      {{{"switcherFrameRate", "0"}}, "switcherFrameRate"},
      {{{"switcherFrameRate", "241"}}, "switcherFrameRate"},
      {{{"switcherFrameRate", "59.94"}}, "switcherFrameRate"},
      {{{"animationRate", "0"}}, "animationRate"},
      {{{"animationRate", "61"}}, "animationRate"},
      {{{"animationRate", "12.5"}}, "animationRate"},
  };
  for (const Case& c : cases) {
    const auto request = parse_macro_request(c.parameters);
    // Each case has exactly one parameter, so the first entry is the one under test.
    ASSERT_FALSE(request) << c.parameters.begin()->second;
    EXPECT_NE(request.error().find("(" + c.names + ")"), std::string::npos) << request.error();
  }
}

// The limit is counted in bytes: 63 are kept whole and 70 are cut to 63. In the last case 62
// letters and a three-byte character make 65 bytes; cutting at 63 would split the character, so
// all of it goes.
TEST(MacroRequest, NamesFromPresetsAreCutBetweenCharacters) {
  EXPECT_EQ(macro_name_from("Short"), "Short");
  EXPECT_EQ(macro_name_from(std::string(63, 'x')), std::string(63, 'x'));
  EXPECT_EQ(macro_name_from(std::string(70, 'x')), std::string(63, 'x'));
  EXPECT_EQ(macro_name_from(std::string(62, 'x') + "\xE2\x82\xAC"), std::string(62, 'x'));
}

}  // namespace
}  // namespace orvanta::daemon::macro
