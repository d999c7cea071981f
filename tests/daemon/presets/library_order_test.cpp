/*
 * Checks how a request to reorder the library is handled in its two steps. read_preset_order takes
 * the ids out of the request body and refuses malformed or repeated ones; records_in_order then
 * matches them against the library and accepts only a complete permutation. Both give either a
 * value or a message for the user.
 */
#include "presets/library_order.h"

#include <gtest/gtest.h>

namespace orvanta::daemon {
namespace {

PresetRecords library() {
  return shared_records({Json{{"id", "a"}, {"name", "Wide"}, {"keep", 1}}, Json{{"id", "b"}, {"name", "Two shot"}},
                         Json{{"id", "c"}, {"name", "Close"}}});
}

// Reduces records to their ids so that an order can be compared at a glance.
std::vector<std::string> ids_of(const PresetRecords& records) {
  std::vector<std::string> ids;
  for (const auto& r : records) ids.push_back((*r)["id"].get<std::string>());
  return ids;
}

TEST(LibraryOrder, ReadsTheIdsOfABody) {
  struct Case {
    const char* name;
    Json body;
    std::vector<std::string> ids;  // empty with a message: refused
    const char* message;
  };
  // An empty list is a valid body at this step, because only the comparison with the library can
  // tell whether ids are missing. Entries are counted from 1 in the messages, so the 2 in {"a", 2}
  // is "Entry 2".
  const std::vector<Case> cases = {
      {"three ids", Json{{"presetIds", {"c", "a", "b"}}}, {"c", "a", "b"}, ""},
      {"an empty list", Json{{"presetIds", Json::array()}}, {}, ""},
      {"ids beside other members", Json{{"presetIds", {"a"}}, {"note", true}}, {"a"}, ""},
      {"no presetIds", Json::object(), {}, "The request must hold the id of every preset in the new order (presetIds)."},
      {"presetIds not a list", Json{{"presetIds", "a,b"}}, {}, "(presetIds)"},
      {"a list body", Json::array({"a", "b"}), {}, "(presetIds)"},
      {"a number among the ids", Json{{"presetIds", {"a", 2}}}, {}, "Entry 2 of the new order is not a preset id."},
      {"null among the ids", Json{{"presetIds", {nullptr}}}, {}, "Entry 1 of the new order is not a preset id."},
      {"an id twice", Json{{"presetIds", {"a", "b", "a"}}}, {}, "The new order names the preset a more than once."},
  };
  for (const auto& c : cases) {
    const auto read = read_preset_order(c.body);
    // An empty message marks a case that must succeed. The ids alone could not tell, as an
    // accepted empty list and a refusal both leave them empty.
    if (std::string(c.message).empty()) {
      ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
      EXPECT_EQ(*read, c.ids) << c.name;
    } else {
      ASSERT_FALSE(read.ok()) << c.name;
      EXPECT_NE(read.error().find(c.message), std::string::npos) << c.name << ": " << read.error();
    }
  }
}

TEST(LibraryOrder, PutsTheRecordsInTheGivenOrder) {
  const auto ordered = records_in_order(library(), {"c", "a", "b"});
  ASSERT_TRUE(ordered.ok()) << ordered.error();
  EXPECT_EQ(ids_of(*ordered), (std::vector<std::string>{"c", "a", "b"}));
  // Whole records travel, members the order does not know included, and they are the stored ones,
  // not copies.
  const auto stored = library();
  const auto moved = records_in_order(stored, {"c", "a", "b"});
  ASSERT_TRUE(moved.ok());
  // The first line compares contents, the second the pointers: the record moved to place 1 must be
  // the very object stored at place 0.
  EXPECT_EQ(*(*moved)[1], *stored[0]);
  EXPECT_EQ((*moved)[1], stored[0]);
  const auto same = records_in_order(stored, {"a", "b", "c"});
  ASSERT_TRUE(same.ok());
  // Giving the current order back yields the same pointers in the same places.
  EXPECT_EQ(*same, stored);
  // An empty library with an empty order is a complete match, not an error.
  const auto empty = records_in_order({}, {});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

TEST(LibraryOrder, RefusesIdsThatAreNotExactlyTheLibrary) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    const char* message;
  };
  // When an order has both faults, the unknown id is reported first: {"c", "a", "x"} also lacks b,
  // yet the message names x. Among missing presets the first in library order is named, so {"b"}
  // reports a and not c.
  const std::vector<Case> cases = {
      {"an unknown id", {"c", "a", "x", "b"}, "The new order names x, which is not a preset of the library."},
      {"an unknown id in place of a known one", {"c", "a", "x"}, "names x, which is not a preset"},
      {"one left out", {"c", "a"}, "The new order leaves out the preset \"Two shot\" (b); it must name every preset"},
      {"the first left out is named", {"b"}, "leaves out the preset \"Wide\" (a)"},
      {"none at all", {}, "leaves out the preset \"Wide\" (a)"},
  };
  for (const auto& c : cases) {
    const auto ordered = records_in_order(library(), c.ids);
    ASSERT_FALSE(ordered.ok()) << c.name;
    EXPECT_NE(ordered.error().find(c.message), std::string::npos) << c.name << ": " << ordered.error();
  }
  // With no records at all, any id is unknown.
  const auto into_empty = records_in_order({}, {"a"});
  ASSERT_FALSE(into_empty.ok());
  EXPECT_NE(into_empty.error().find("not a preset of the library"), std::string::npos) << into_empty.error();
}

}  // namespace
}  // namespace orvanta::daemon
