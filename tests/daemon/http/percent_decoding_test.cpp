/*
 * Checks that query strings become a map of decoded names and values, and that paths are decoded
 * by a slightly different rule, in which a plus sign stays as it is.
 */
#include "http/percent_decoding.h"

#include <gtest/gtest.h>

namespace orvanta::daemon::http {
namespace {

TEST(QueryParameters, DecodesNamesAndValues) {
  using Map = std::map<std::string, std::string>;
  struct Case {
    std::string query;
    Map expected;
  };
  // Pairs are split before decoding, so %26 yields a literal "&" inside a value. The first of two
  // equal names wins, and empty pieces vanish.
  const Case cases[] = {
      {"", {}},
      {"a=1&b=two", {{"a", "1"}, {"b", "two"}}},
      {"name=Go+%3Cwide%3E%2B", {{"name", "Go <wide>+"}}},
      {"flag&empty=&=x", {{"flag", ""}, {"empty", ""}, {"", "x"}}},
      {"a=first&a=second", {{"a", "first"}}},
      {"&&a=%zz&", {{"a", "%zz"}}},
      {"a%3Db=c%26d", {{"a=b", "c&d"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(query_parameters(c.query), c.expected) << c.query;
}

TEST(PercentDecoded, LeavesPlusAndLoneSignsInAPath) {
  EXPECT_EQ(percent_decoded("/a+b/%41%4a%"), "/a+b/AJ%");
}

}  // namespace
}  // namespace orvanta::daemon::http
