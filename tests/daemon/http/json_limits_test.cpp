/*
 * Pins how deep client JSON may nest and what a caller gets back when it is refused. A counting
 * function first measures depth on raw text, then the parser is tried on either side of the limit.
 * Refusals are compared as whole sentences, so rewording one breaks these tests.
 */
#include "http/json_limits.h"

#include <gtest/gtest.h>

namespace orvanta::daemon::http {
namespace {

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonLimits, NestingDepthOfTexts) {
  struct Case {
    std::string text;
    std::size_t depth;
  };
  const Case cases[] = {
      {"", 0},
      {"42", 0},
      {"{}", 1},
      {R"({"a":[1,{"b":[]}]})", 4},
      {R"({"name":"[[[[[[[["})", 1},        // brackets in a string do not count
      {R"({"name":"a\"[[[[","x":[]})", 2},  // nor after an escaped quote
      {R"(["\\",[]])", 2},                  // an escaped backslash ends the escape
      {"]]]][", 1},                         // stray closers do not go below zero
      {nested_arrays(64), 64},
  };
  for (const auto& c : cases) EXPECT_EQ(json_nesting_depth(c.text), c.depth) << c.text;
}

TEST(JsonLimits, CountingStopsJustPastTheLimit) {
  // Past the limit the result only means "too deep": 10 nested arrays with a limit of 3 give 4,
  // not 10.
  EXPECT_EQ(json_nesting_depth(nested_arrays(100000)), kMaxJsonDepth + 1);
  EXPECT_EQ(json_nesting_depth(nested_arrays(10), 3), 4u);
}

TEST(JsonLimits, ParsesUpToTheLimitAndRefusesBeyond) {
  const auto at_limit = parse_client_json(nested_arrays(kMaxJsonDepth));
  ASSERT_TRUE(at_limit) << at_limit.error();
  EXPECT_TRUE(at_limit->is_array());

  const auto beyond = parse_client_json(nested_arrays(kMaxJsonDepth + 1));
  ASSERT_FALSE(beyond);
  // The input follows kMaxJsonDepth but the sentence spells out 64, so a change of limit must be
  // matched here.
  EXPECT_EQ(beyond.error(), "The request body nests deeper than 64 levels.");

  const auto huge = parse_client_json("{\"name\":" + nested_arrays(100000) + "}");
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "The request body nests deeper than 64 levels.");
}

TEST(JsonLimits, InvalidJsonKeepsItsSentence) {
  const auto bad = parse_client_json("{\"a\":");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "The request body is not valid JSON.");
  // An unclosed bracket inside a string must neither count as nesting nor spoil the parse.
  const auto ok = parse_client_json(R"({"name":"[x"})");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["name"], "[x");
}

}  // namespace
}  // namespace orvanta::daemon::http
