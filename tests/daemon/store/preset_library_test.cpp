/*
 * Loads preset libraries from prepared files, changes them, and checks the snapshot, the file and
 * the report lines together. Loading keeps the records it can read and sets the others aside; a
 * file unreadable as a whole is set aside whole. A change publishes a new snapshot and writes the
 * file, while a reader holding the earlier snapshot sees no difference. The size limit is tested
 * through the library's own changes and then directly on check_library_size, where the present
 * size matters as well as the new one.
 */
#include "store/preset_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "layouts.h"
#include "presets/library_bound.h"
#include "temp_folder.h"

namespace orvanta::daemon {
namespace {

using orvanta::testing::full_screen_layout;
using orvanta::testing::uniform_motion;
using testing_support::TempFolder;

// Nothing here depends on the clock, so two calls with the same arguments give equal records.
// Tests rely on that to compare a stored record with a freshly built one.
Json record(const std::string& id, int source = 1) {
  return Json{{"schemaVersion", 1},
              {"id", id},
              {"name", "Preset " + id},
              {"createdAt", "2025-01-01T00:00:00.000Z"},
              {"updatedAt", "2025-01-01T00:00:00.000Z"},
              {"superSource", full_screen_layout(source)},
              {"motion", uniform_motion(400)}};
}

// Uses the same members and two-space indent as the stored file, so the text can be compared with
// it directly.
std::string library_text(const Json& presets) { return Json{{"schemaVersion", 1}, {"presets", presets}}.dump(2); }

std::vector<std::string> ids_of(const Library& library) {
  std::vector<std::string> ids;
  for (const auto& r : library->records) ids.push_back((*r)["id"]);
  return ids;
}

// A library loaded from given file content, with its folder and report lines. Members are
// destroyed in reverse order, so the library goes first, while the lines it reports to and its
// folder still exist. The callback holds this object's address, so a Loaded must not be copied or
// moved.
struct Loaded {
  TempFolder dir;
  std::vector<std::string> lines;
  std::unique_ptr<PresetLibrary> library;

  explicit Loaded(const std::string& content) {
    dir.write("presets.json", content);
    library = std::make_unique<PresetLibrary>(dir.path() / "presets.json",
                                              [this](const std::string& line) { lines.push_back(line); });
    library->load();
  }
};

TEST(PresetLibrary, UnreadableRecordsAreSetAsideOneByOne) {
  struct Case {
    const char* what;
    Json bad;
    const char* problem;
  };
  // Starts from a valid record and takes one thing away, so the case can fail for that reason
  // alone.
  Json no_layout = record("b");
  no_layout.erase("superSource");
  Json slashed = record("b");
  slashed["id"] = "b/c";
  const Case cases[] = {
      {"not an object", Json::array({1, 2}), "Preset 2 must be a JSON object"},
      {"no id", Json{{"name", "x"}, {"superSource", full_screen_layout(1)}}, "Preset 2 needs an id"},
      {"no layout", no_layout, "needs a layout (superSource)"},
      {"an id with a slash", slashed, "which holds a \"/\""},
      {"an id seen before", record("a", 5), "Preset 2 has the same id as an earlier preset."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The bad record stands between two good ones, which shows that loading goes on after it and
    // explains why the messages say "Preset 2".
    Loaded loaded(library_text(Json::array({record("a"), c.bad, record("c")})));

    EXPECT_EQ(ids_of(loaded.library->all()), (std::vector<std::string>{"a", "c"}));
    // Matters for the repeated id: the later "a" uses source 5, and this proves that the first
    // one, with source 1, was kept.
    EXPECT_EQ(*loaded.library->all()->records[0], record("a"));
    const auto aside = loaded.dir.names_starting_with("presets.json.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    // The set-aside file is itself JSON: the refused records unchanged under "presets", and their
    // reasons under "problems".
    const Json kept = Json::parse(loaded.dir.read(aside[0]));
    EXPECT_EQ(kept["presets"], Json::array({c.bad}));
    ASSERT_EQ(kept["problems"].size(), 1u);
    EXPECT_NE(kept["problems"][0].get<std::string>().find(c.problem), std::string::npos) << kept["problems"][0];

    // The readable records were written back, so a second start sets nothing aside again.
    EXPECT_EQ(Json::parse(loaded.dir.read("presets.json"))["presets"], Json::array({record("a"), record("c")}));
    PresetLibrary again(loaded.dir.path() / "presets.json", [](const std::string&) {});
    again.load();
    EXPECT_EQ(ids_of(again.all()), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(again.set_aside());
    EXPECT_EQ(loaded.dir.names_starting_with("presets.json.unreadable-").size(), 1u);

    const auto told = loaded.library->set_aside();
    ASSERT_TRUE(told);
    // A count is given because single records were set aside; it is absent when the whole file was
    // moved.
    EXPECT_EQ(told->presets, std::optional<std::size_t>(1));
    EXPECT_EQ(told->path, std::optional(loaded.dir.path() / aside[0]));
    EXPECT_NE(told->reason.find(c.problem), std::string::npos) << told->reason;
    ASSERT_EQ(loaded.lines.size(), 1u);
    EXPECT_NE(loaded.lines[0].find("Could not read 1 preset of"), std::string::npos) << loaded.lines[0];
    EXPECT_NE(loaded.lines[0].find("loaded the other 2 presets"), std::string::npos) << loaded.lines[0];
  }
}

TEST(PresetLibrary, WhatAStartSetAsideIsTold) {
  struct Case {
    const char* what;
    // Null stands for a good library of two presets, filled in when the case runs.
    const char* content;
    bool told;
    std::size_t loaded;
  };
  const Case cases[] = {
      {"a readable library", nullptr, false, 2},
      {"not JSON", "{\"presets\": [", true, 0},
      {"no preset list", "{\"presets\": {}}", true, 0},
      {"an empty list", "{\"presets\": []}", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded(c.content ? std::string(c.content) : library_text(Json::array({record("a"), record("b")})));
    EXPECT_EQ(loaded.library->all()->records.size(), c.loaded);
    const auto told = loaded.library->set_aside();
    ASSERT_EQ(told.has_value(), c.told);
    if (!told) continue;
    EXPECT_FALSE(told->presets) << "a whole file counts no presets";
    ASSERT_TRUE(told->path);
    // The moved file holds the original bytes, so a library that did not parse can still be
    // repaired by hand.
    EXPECT_EQ(orvanta::testing::slurp(*told->path), c.content);
    EXPECT_FALSE(told->reason.empty());
  }
}

TEST(PresetLibrary, ALibraryPastTheBoundIsRefusedBeforeAnythingIsWritten) {
  Loaded loaded(library_text(Json::array({record("a")})));
  const std::string before = loaded.dir.read("presets.json");
  Json huge = record("huge");
  // The note alone is as long as the limit, so the rest of the record's text is what takes the
  // library past it.
  huge["note"] = std::string(kMaxLibraryBytes, 'n');

  struct Case {
    const char* what;
    // Gives the refusal, or nothing when the change went through, which the loop treats as a
    // failure.
    std::function<std::optional<Refusal>()> change;
  };
  const Case cases[] = {
      {"a new record", [&] { auto s = loaded.library->add_front(huge); return s ? std::nullopt : std::optional(s.refusal()); }},
      {"a whole library", [&] { auto s = loaded.library->replace_all({record("a"), huge}); return s ? std::nullopt : std::optional(s.refusal()); }},
      {"an update", [&] {
         // The id is set back to "a" so that size is the only thing wrong with the update.
         auto s = loaded.library->update("a", [&](const Json&) { Json r = huge; r["id"] = "a"; return r; });
         return s ? std::nullopt : std::optional(s.refusal());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto refusal = c.change();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind, RefusalKind::TooLarge);
    // rfind from position 0 tests for a prefix. The library is only slightly over 48 MB, and the
    // size is rounded up to 48.1 so the sentence never claims that 48 MB is more than 48 MB.
    EXPECT_EQ(refusal->message.rfind("The preset library would take 48.1 MB, more than its limit of 48 MB", 0), 0u)
        << refusal->message;
    EXPECT_EQ(loaded.dir.read("presets.json"), before);
    EXPECT_EQ(ids_of(loaded.library->all()), (std::vector<std::string>{"a"}));
  }
}

TEST(PresetLibrary, ALibraryAlreadyPastTheBoundMayShrinkButNotGrow) {
  // A file written before there was a bound: it loads, it can be made smaller, never larger.
  Json big = record("big");
  big["note"] = std::string(kMaxLibraryBytes, 'n');
  Loaded loaded(library_text(Json::array({big, record("a"), record("b")})));
  ASSERT_EQ(loaded.library->all()->records.size(), 3u);

  // The order of these steps matters. Adding is refused while "big" is there, reordering keeps the
  // size and passes, and removing "b" shrinks the file though it is still over the limit. Once
  // replace_all has dropped "big", the same add succeeds.
  EXPECT_FALSE(loaded.library->add_front(record("c")));
  EXPECT_TRUE(loaded.library->reorder({"a", "big", "b"}));
  const auto removed = loaded.library->remove("b");
  ASSERT_TRUE(removed) << removed.error();
  // The result has two levels: whether the change was allowed, and whether there was a record with
  // that id to remove.
  EXPECT_TRUE(*removed);
  EXPECT_TRUE(loaded.library->replace_all({record("a")}));
  EXPECT_TRUE(loaded.library->add_front(record("c")));
  EXPECT_EQ(ids_of(loaded.library->all()), (std::vector<std::string>{"c", "a"}));
}

TEST(PresetLibrary, AChangeIsANewSnapshotSharingTheRecordsItLeftAlone) {
  struct Case {
    const char* what;
    std::function<bool(PresetLibrary&)> change;  // false: refused
    std::vector<std::string> ids;                // after it
    std::vector<std::string> made;               // the records it made; every other one is shared
  };
  const Case cases[] = {
      {"a new record first", [](PresetLibrary& l) { return bool(l.add_front(record("d"))); }, {"d", "a", "b", "c"}, {"d"}},
      {"an update", [](PresetLibrary& l) {
         // Three things are checked in turn: the update was not refused, a record with that id was
         // found, and the returned record has the new name.
         const auto u = l.update("b", [](const Json& r) { Json n = r; n["name"] = "Renamed"; return n; });
         return u && *u && (**u)["name"] == "Renamed";
       },
       {"a", "b", "c"},
       {"b"}},
      {"a removal", [](PresetLibrary& l) { const auto r = l.remove("b"); return r.ok() && *r; }, {"a", "c"}, {}},
      {"a new order", [](PresetLibrary& l) { return bool(l.reorder({"c", "a", "b"})); }, {"c", "a", "b"}, {}},
      {"a whole library", [](PresetLibrary& l) { return bool(l.replace_all({record("b", 7), record("e")})); }, {"b", "e"}, {"b", "e"}},
      {"an update of no record", [](PresetLibrary& l) { const auto u = l.update("x", [](const Json& r) { return r; }); return u && *u; }, {"a", "b", "c"}, {}},
      {"a removal of no record", [](PresetLibrary& l) { const auto r = l.remove("x"); return r.ok() && *r; }, {"a", "b", "c"}, {}},
      {"an order that leaves one out", [](PresetLibrary& l) { return bool(l.reorder({"c", "a"})); }, {"a", "b", "c"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded(library_text(Json::array({record("a"), record("b"), record("c")})));
    const Library before = loaded.library->all();
    const bool changed = c.change(*loaded.library);
    const Library after = loaded.library->all();

    // What a reader held stays as it was.
    EXPECT_EQ(ids_of(before), (std::vector<std::string>{"a", "b", "c"}));
    // Compares with freshly built records, so an update that edited the shared record in place
    // would show up here.
    for (const auto& r : before->records) EXPECT_EQ(*r, record((*r)["id"]));
    EXPECT_EQ(ids_of(after), c.ids);
    EXPECT_EQ(after->version > before->version, changed) << "a new version exactly when something changed";
    // Without a change the very same snapshot is handed out again, not an equal copy of it.
    if (!changed) EXPECT_EQ(after, before);

    for (const auto& r : after->records) {
      const std::string id = (*r)["id"];
      EXPECT_EQ(loaded.library->find(id), r) << id;
      const bool made = std::find(c.made.begin(), c.made.end(), id) != c.made.end();
      const auto old = std::find_if(before->records.begin(), before->records.end(), [&](const PresetRecord& o) { return (*o)["id"] == id; });
      // Compares which record is held, not its contents. After "b" is renamed, "a" and "c" must be
      // the same objects as before and "b" a different one; a record with no earlier version, such
      // as "d", has nothing to compare.
      if (!made) {
        ASSERT_NE(old, before->records.end()) << id;
        EXPECT_EQ(*old, r) << id << " is shared, not copied";
      } else if (old != before->records.end()) {
        EXPECT_NE(*old, r) << id << " is a new record, the old one left as it was";
      }
    }
    EXPECT_EQ(loaded.library->find("x"), nullptr);

    // The file holds what the snapshot holds, written as the whole file would be dumped.
    Json presets = Json::array();
    for (const auto& r : after->records) presets.push_back(*r);
    EXPECT_EQ(loaded.dir.read("presets.json"), library_text(presets));
  }
}

// A size passes if it is within the limit or no larger than the present one. From 51 MB, staying
// at 51 or going down to 49 is allowed, while going from 48 to 48.5 is refused. One byte over
// reads as 48.1 MB, and a whole number is written without a decimal.
TEST(PresetLibrary, TheBoundsSentenceNamesBothSizes) {
  struct Case {
    std::size_t next, current;
    bool ok;
    const char* words;
  };
  constexpr std::size_t kMb = 1024u * 1024u;
  const Case cases[] = {
      {kMaxLibraryBytes, 0, true, ""},
      {kMaxLibraryBytes + 1, 0, false, "would take 48.1 MB, more than its limit of 48 MB, so nothing was stored."},
      {kMaxLibraryBytes + kMb / 2, kMaxLibraryBytes, false, "would take 48.5 MB"},
      {kMaxLibraryBytes + 3 * kMb, kMaxLibraryBytes + 3 * kMb, true, ""},
      {kMaxLibraryBytes + kMb, kMaxLibraryBytes + 3 * kMb, true, ""},
      {60 * kMb, 0, false, "would take 60 MB"},
  };
  for (const auto& c : cases) {
    const auto s = check_library_size(c.next, c.current);
    EXPECT_EQ(s.ok(), c.ok) << c.next << " after " << c.current;
    if (!s) {
      EXPECT_NE(s.error().find(c.words), std::string::npos) << s.error();
    }
  }
}

}  // namespace
}  // namespace orvanta::daemon
