/*
 * Checks a cache that derives one value from a library snapshot and keeps it for the newest
 * version it has made. A counter in the maker shows when a value is really made and when the kept
 * one is handed out.
 */
#include "presets/library_cache.h"

#include <gtest/gtest.h>

namespace orvanta::daemon {
namespace {

Library snapshot(std::uint64_t version, std::vector<std::string> ids) {
  auto s = std::make_shared<LibrarySnapshot>();
  s->version = version;
  for (auto& id : ids) s->records.push_back(std::make_shared<const Json>(Json{{"id", std::move(id)}}));
  return s;
}

TEST(LibraryCache, MakesOnceForEachVersionAndNeverHandsOutAnotherVersionsValue) {
  int made = 0;
  // Joining the ids makes each version's value recognisable: "ab" for the first, "b" for the
  // second.
  LibraryCache<std::string> joined([&](const LibrarySnapshot& library) {
    ++made;
    std::string text;
    for (const auto& r : library.records) text += (*r)["id"].get<std::string>();
    return text;
  });
  const Library first = snapshot(1, {"a", "b"});
  EXPECT_FALSE(joined.holds(first)) << "nothing made yet";
  const auto a = joined.of(first);
  EXPECT_TRUE(joined.holds(first));
  EXPECT_EQ(*a, "ab");
  // This compares the pointers, not the text.
  EXPECT_EQ(joined.of(first), a) << "the same bytes, not made again";
  EXPECT_EQ(made, 1);

  const Library second = snapshot(2, {"b"});
  EXPECT_FALSE(joined.holds(second)) << "a newer version is not kept until made";
  EXPECT_EQ(*joined.of(second), "b");
  EXPECT_EQ(made, 2);
  // A reader still holding the older snapshot gets its own value, and the newer one stays kept.
  EXPECT_EQ(*joined.of(first), "ab");
  // The older value is made again but not kept, so a slow reader cannot push out the newer one.
  EXPECT_EQ(made, 3);
  EXPECT_FALSE(joined.holds(first));
  EXPECT_TRUE(joined.holds(second));
  EXPECT_EQ(*joined.of(second), "b");
  EXPECT_EQ(made, 3);
}

}  // namespace
}  // namespace orvanta::daemon
