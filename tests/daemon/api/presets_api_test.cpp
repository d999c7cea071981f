// The preset library over HTTP: every endpoint's main path, bad input, order and its changes, restart,
// concurrency.
#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "api_fixture.h"

namespace orvanta::testing {
namespace {

using PresetsApi = DaemonTest;

// Returns the ids in the order the list gives them, which the order tests rely on. The status
// check is an EXPECT because GoogleTest's ASSERT macros need a function that returns void.
std::vector<std::string> listed_ids(HttpClient& api) {
  const auto list = api.get("/api/v1/presets");
  EXPECT_EQ(list.status, 200);
  std::vector<std::string> ids;
  for (const auto& s : list.json()) ids.push_back(s["id"].get<std::string>());
  return ids;
}

TEST_F(PresetsApi, CreateReadUpdateDelete) {
  // The body carries editorNote, which none of the checks on known members cover, to show that
  // extra members are stored and given back. It carries no source, yet the record is expected to
  // have one.
  OJson body{{"name", "Wide"}, {"superSource", full_screen_layout(2)}, {"motion", uniform_motion(800)}, {"widescreenGridSubdivisions", 24}, {"squareGrid", true}, {"editorNote", {{"keep", "me"}}}};
  const auto created = api().post("/api/v1/presets", body);
  ASSERT_EQ(created.status, 201) << created.body;
  const OJson record = created.json();
  EXPECT_EQ(record["schemaVersion"], 1);
  EXPECT_EQ(record["name"], "Wide");
  EXPECT_EQ(record["source"]["mode"], "mock");
  EXPECT_EQ(record["superSource"], full_screen_layout(2));
  EXPECT_EQ(record["motion"], uniform_motion(800));
  EXPECT_EQ(record["widescreenGridSubdivisions"], 24);
  EXPECT_EQ(record["editorNote"]["keep"], "me");
  const std::string id = record["id"];

  const auto read = api().get("/api/v1/presets/" + id);
  ASSERT_EQ(read.status, 200);
  // Compares the whole record, so anything the create answer reports must also be what was stored.
  EXPECT_EQ(read.json(), record);

  const auto list = api().get("/api/v1/presets").json();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], id);
  EXPECT_EQ(list[0]["name"], "Wide");
  EXPECT_EQ(list[0]["createdAt"], record["createdAt"]);
  EXPECT_EQ(list[0]["source"], record["source"]);
  // A summary in the list carries the boxes at its top level, while the full record keeps them
  // inside superSource.
  EXPECT_EQ(list[0]["boxes"], record["superSource"]["boxes"]);

  // Timestamps are written to the millisecond, so an update made within the same millisecond as
  // the creation could carry an equal updatedAt and fail the inequality below.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto updated = api().put("/api/v1/presets/" + id, OJson{{"name", "Wider"}, {"superSource", full_screen_layout(3)}});
  ASSERT_EQ(updated.status, 200) << updated.body;
  EXPECT_EQ(updated.json()["id"], id);
  EXPECT_EQ(updated.json()["name"], "Wider");
  EXPECT_EQ(updated.json()["createdAt"], record["createdAt"]);
  EXPECT_NE(updated.json()["updatedAt"], record["updatedAt"]);
  EXPECT_EQ(updated.json()["motion"], uniform_motion(800)) << "an update without motion keeps the stored one";
  EXPECT_EQ(updated.json()["superSource"]["boxes"][0]["source"], 3);

  // Accepts any 2xx status, since dividing by 100 drops the last two digits: 204 / 100 is 2.
  EXPECT_EQ(api().del("/api/v1/presets/" + id).status / 100, 2);
  EXPECT_EQ(api().get("/api/v1/presets/" + id).status, 404);
  EXPECT_TRUE(listed_ids(api()).empty());
}

TEST_F(PresetsApi, UnknownIdsAre404WithASentence) {
  // The update body is valid on its own, so the 404 for PUT can come from nothing but the unknown
  // id.
  const auto layout_body = OJson{{"name", "x"}, {"superSource", full_screen_layout(1)}};
  for (const auto& answer : {api().get("/api/v1/presets/nope"), api().put("/api/v1/presets/nope", layout_body),
                             api().del("/api/v1/presets/nope")}) {
    EXPECT_EQ(answer.status, 404);
    EXPECT_NE(answer.error().find("nope"), std::string::npos) << answer.body;
  }
}

TEST_F(PresetsApi, NewestFirst) {
  const std::string a = create_preset("A", full_screen_layout(1))["id"];
  const std::string b = create_preset("B", full_screen_layout(2))["id"];
  // A captured preset takes the same place as a created one, at the top of the list, so the
  // expected order is C, B, A.
  const auto captured = api().post("/api/v1/presets/capture", OJson{{"name", "C"}});
  ASSERT_EQ(captured.status, 201) << captured.body;
  EXPECT_EQ(listed_ids(api()), (std::vector<std::string>{captured.json()["id"], b, a}));
}

TEST_F(PresetsApi, BadInputChangesNothing) {
  const std::string kept = create_preset("Kept", full_screen_layout(1))["id"];
  // Builds a create body that is valid except for one member of its first box, so a refusal can be
  // put down to that member. For example, with_box("x", 4801) changes x and leaves the rest of the
  // full screen layout as it was.
  auto with_box = [](const char* member, OJson value) {
    OJson layout = full_screen_layout(1);
    layout["boxes"][0][member] = std::move(value);
    return OJson{{"name", "Bad"}, {"superSource", layout}};
  };
  struct Case {
    const char* name;
    std::string method, path, body;
  };
  const std::vector<Case> cases = {
      {"not JSON", "POST", "/api/v1/presets", "{name: "},
      {"empty body", "POST", "/api/v1/presets", ""},
      {"array body", "POST", "/api/v1/presets", "[]"},
      {"missing superSource", "POST", "/api/v1/presets", OJson{{"name", "x"}}.dump()},
      {"name not text", "POST", "/api/v1/presets", OJson{{"name", 5}, {"superSource", full_screen_layout(1)}}.dump()},
      {"x too far", "POST", "/api/v1/presets", with_box("x", 4801).dump()},
      {"size too small", "POST", "/api/v1/presets", with_box("size", 10).dump()},
      {"crop too large", "POST", "/api/v1/presets", with_box("cropLeft", 32001).dump()},
      {"enabled as text", "POST", "/api/v1/presets", with_box("enabled", "yes").dump()},
      {"update to bad box", "PUT", "/api/v1/presets/" + kept, with_box("y", -2701).dump()},
      {"update without layout", "PUT", "/api/v1/presets/" + kept, OJson{{"name", "x"}}.dump()},
      {"motion duration as text", "POST", "/api/v1/presets",
       OJson{{"name", "x"}, {"superSource", full_screen_layout(1)}, {"motion", {{"masterDurationMs", "slow"}}}}.dump()},
      {"motion boxes not a list", "POST", "/api/v1/presets",
       OJson{{"name", "x"}, {"superSource", full_screen_layout(1)}, {"motion", {{"boxes", 4}}}}.dump()},
      {"update to a negative delay", "PUT", "/api/v1/presets/" + kept,
       OJson{{"name", "x"}, {"superSource", full_screen_layout(1)}, {"motion", {{"boxes", OJson::array({OJson{{"delayMs", -100}}})}}}}.dump()},
      {"capture without name", "POST", "/api/v1/presets/capture", OJson::object().dump()},
      {"capture on missing engine", "POST", "/api/v1/presets/capture", OJson{{"name", "x"}, {"superSourceId", 1}}.dump()},
  };
  // The raw text of the list is kept, so a change in order or in any summary member shows up as
  // well as an added or lost preset.
  const auto before = api().get("/api/v1/presets").body;
  for (const auto& c : cases) {
    // Sends the body as plain text because some cases are not JSON at all and could not be built
    // as an OJson value. The header still declares JSON, so the refusal concerns the content.
    const auto answer = api().send(c.method, c.path, c.body, {{"Content-Type", "application/json"}});
    EXPECT_EQ(answer.status, 400) << c.name << ": " << answer.body;
    EXPECT_FALSE(answer.error().empty()) << c.name << ": " << answer.body;
  }
  EXPECT_EQ(api().get("/api/v1/presets").body, before);
  EXPECT_EQ(api().get("/api/v1/presets/" + kept).json()["name"], "Kept");
}

TEST_F(PresetsApi, ReplaceAllKeepsRecordsAndOrder) {
  // This preset is absent from the replacement and must be gone afterwards, which the exact
  // comparison of the listed ids proves.
  create_preset("Old", full_screen_layout(1));
  // Starts from a record the daemon produced, so it has every member a stored record needs. The
  // lines below then change the id, name and times to values the daemon would not have chosen
  // itself.
  OJson first = create_preset("tmp", full_screen_layout(2));
  first["id"] = "show-1";
  first["name"] = "First";
  first["createdAt"] = "2024-01-02T03:04:05.006Z";
  first["updatedAt"] = "2024-02-02T03:04:05.006Z";
  first["futureMember"] = {1, 2, 3};
  // Both records share the same createdAt, and show-2 is sent first. The order in the list can
  // therefore come from the order of the request and not from sorting by time.
  OJson second = first;
  second["id"] = "show-2";
  second["name"] = "Second";
  // Without motion the second record must come back still without it: the answer is compared with
  // exactly what was sent, so a filled-in default would fail.
  second.erase("motion");
  const auto replaced = api().put("/api/v1/presets", OJson{{"presets", {second, first}}});
  ASSERT_EQ(replaced.status, 200) << replaced.body;
  EXPECT_EQ(replaced.json(), OJson::array({second, first}));
  EXPECT_EQ(listed_ids(api()), (std::vector<std::string>{"show-2", "show-1"}));
  EXPECT_EQ(api().get("/api/v1/presets/show-1").json(), first);

  // The restart makes the daemon load the library again, so the reads below show what was stored
  // and not what was held in memory.
  restart_daemon();
  EXPECT_EQ(api().get("/api/v1/presets/show-1").json(), first);
  EXPECT_EQ(listed_ids(api()), (std::vector<std::string>{"show-2", "show-1"}));
}

TEST_F(PresetsApi, ReplaceAllChecksEveryRecordFirst) {
  const std::string kept = create_preset("Kept", full_screen_layout(1))["id"];
  OJson good = api().get("/api/v1/presets/" + kept).json();
  // The good record comes first in the pairs below. If records were stored while still being
  // checked, new-1 would be in the library by the time the second one was refused.
  good["id"] = "new-1";
  OJson bad = good;
  bad["id"] = "new-2";
  bad["superSource"]["boxes"][0]["size"] = 2000;
  // Still has the id new-1, so the list holding both repeats an id although each record is valid
  // by itself.
  OJson duplicate = good;
  OJson unplayable = good;
  unplayable["id"] = "new-3";
  // The refusal here rests on the motion: the box's easing is a number, and the layout is the same
  // as in the good record.
  unplayable["motion"] = OJson{{"masterDurationMs", nullptr}, {"boxes", OJson::array({OJson{{"easing", 3}}})}};
  for (const auto& presets : {OJson::array({good, bad}), OJson::array({good, duplicate}),
                              OJson::array({good, unplayable}), OJson("not a list")}) {
    const auto answer = api().put("/api/v1/presets", OJson{{"presets", presets}});
    EXPECT_EQ(answer.status, 400) << answer.body;
    EXPECT_FALSE(answer.error().empty());
  }
  EXPECT_EQ(api().put("/api/v1/presets", OJson::object()).status, 400);
  // Neither the records nor their order may have moved: the preset from before the refused
  // replacements is still the one entry.
  EXPECT_EQ(listed_ids(api()), std::vector<std::string>{kept});
}

TEST_F(PresetsApi, ANewOrderIsStoredKeptAcrossARestartAndListedForCompanion) {
  // The full record is kept, not just its id, so that the test can later show that moving a preset
  // leaves it unchanged.
  const OJson a = create_preset("A", full_screen_layout(1), uniform_motion(400));
  const std::string b = create_preset("B", full_screen_layout(2))["id"];
  const std::string c = create_preset("C", full_screen_layout(3))["id"];
  const std::string id_a = a["id"];
  // The library lists C, B, A at this point. A, C, B is neither that order nor its reverse, so
  // neither newest first nor oldest first can pass for it.
  const std::vector<std::string> order{id_a, c, b};

  const auto moved = api().put("/api/v1/preset-order", OJson{{"presetIds", order}});
  ASSERT_EQ(moved.status, 200) << moved.body;
  std::vector<std::string> answered;
  for (const auto& s : moved.json()) answered.push_back(s["id"].get<std::string>());
  EXPECT_EQ(answered, order);
  EXPECT_EQ(moved.json()[0], api().get("/api/v1/presets").json()[0]) << "the answer is the list's summaries";
  EXPECT_EQ(listed_ids(api()), order);
  std::vector<std::string> for_companion;
  for (const auto& row : api().get("/api/v1/companion/presets").json()) for_companion.push_back(row["id"].get<std::string>());
  EXPECT_EQ(for_companion, order);
  EXPECT_EQ(api().get("/api/v1/presets/" + id_a).json(), a) << "a move changes no record, updatedAt included";

  // A new preset still goes first; the rest keep the order they were given.
  const std::string d = create_preset("D", full_screen_layout(4))["id"];
  // D goes in front of the given order instead of bringing back newest first, which would have
  // been D, C, B, A.
  const std::vector<std::string> with_new{d, id_a, c, b};
  EXPECT_EQ(listed_ids(api()), with_new);

  restart_daemon();
  EXPECT_EQ(listed_ids(api()), with_new);
  EXPECT_EQ(api().get("/api/v1/presets/" + id_a).json(), a);
}

TEST_F(PresetsApi, ANewOrderMustNameEveryPresetOnce) {
  const std::string a = create_preset("A", full_screen_layout(1))["id"];
  const std::string b = create_preset("B", full_screen_layout(2))["id"];
  struct Case {
    const char* name;
    std::string body;
    const char* message;
  };
  // Each body breaks one rule of the order request, and the expected text shows what the message
  // must point to. Entries are counted from 1 there: in the list of a and 7, the number sits at
  // index 1 and is called entry 2. A preset left out is named by its name, B, and not by its id.
  const std::vector<Case> cases = {
      {"one left out", OJson{{"presetIds", {a}}}.dump(), "leaves out the preset \"B\""},
      {"none at all", OJson{{"presetIds", OJson::array()}}.dump(), "leaves out the preset"},
      {"an unknown id more", OJson{{"presetIds", {a, b, "gone"}}}.dump(), "gone, which is not a preset of the library"},
      {"an unknown id instead", OJson{{"presetIds", {a, "gone"}}}.dump(), "gone, which is not a preset"},
      {"an id twice", OJson{{"presetIds", {a, b, a}}}.dump(), "more than once"},
      {"an id that is a number", OJson{{"presetIds", {a, 7}}}.dump(), "Entry 2 of the new order is not a preset id."},
      {"no presetIds", OJson{{"ids", {a, b}}}.dump(), "(presetIds)"},
      {"presetIds not a list", OJson{{"presetIds", a}}.dump(), "(presetIds)"},
      {"a bare list", OJson::array({a, b}).dump(), "must be a JSON object"},
      {"not JSON", "{presetIds: ", ""},
      {"no body", "", ""},
  };
  const auto before = api().get("/api/v1/presets").body;
  for (const auto& c : cases) {
    const auto answer = api().send("PUT", "/api/v1/preset-order", c.body, {{"Content-Type", "application/json"}});
    EXPECT_EQ(answer.status, 400) << c.name << ": " << answer.body;
    EXPECT_FALSE(answer.error().empty()) << c.name << ": " << answer.body;
    EXPECT_NE(answer.error().find(c.message), std::string::npos) << c.name << ": " << answer.error();
  }
  // The refused orders include one that names both presets and then one more, so the list is
  // compared as a whole to show that no part of such an order was applied.
  EXPECT_EQ(api().get("/api/v1/presets").body, before);
}

// The Editor escapes every character of an id outside the unreserved set when it puts it into an
// address, as this does.
std::string escaped(const std::string& id) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned. With a signed char, the bytes of an accented letter would be
  // negative, which std::isalnum does not allow and which would index before the start of hex.
  for (unsigned char c : id) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The upper four bits give the first digit and the lower four the second. For the byte 0xC3,
      // c >> 4 is 12 and c & 15 is 3, giving %C3.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

TEST_F(PresetsApi, EveryIdThatReplacementAcceptsCanBeReadRenamedAndDeleted) {
  const OJson stored = create_preset("Base", full_screen_layout(1));
  // These ids clash with the syntax of an address. A bare ? would start the query and # the
  // fragment. The id %2F goes out as %252F, so decoding it twice would turn it into a slash. The
  // two dots need no escaping and must not be taken as a step up the path. The id capture is also
  // the last part of the address that captures are posted to.
  for (const std::string id : {"show 1", "a?b", "a#b", "100%", "a+b", "caf\xC3\xA9", "..", "%2F", "order", "capture"}) {
    OJson record = stored;
    record["id"] = id;
    // Replacing the library with this one record puts it there under the chosen id, since the
    // create requests in these tests leave the id to the daemon. It also means that each round
    // begins with exactly one preset.
    const auto replaced = api().put("/api/v1/presets", OJson{{"presets", {record}}});
    ASSERT_EQ(replaced.status, 200) << id << ": " << replaced.body;
    const std::string path = "/api/v1/presets/" + escaped(id);
    const auto read = api().get(path);
    EXPECT_EQ(read.status, 200) << id << ": " << read.body;
    EXPECT_EQ(read.json()["id"], id);
    const auto renamed = api().put(path, OJson{{"name", "Renamed"}, {"superSource", full_screen_layout(2)}});
    EXPECT_EQ(renamed.status, 200) << id << ": " << renamed.body;
    // The delete goes through the same escaped path as the read and the rename, and the empty list
    // below shows that it hit this record.
    EXPECT_EQ(api().del(path).status / 100, 2) << id;
    EXPECT_TRUE(listed_ids(api()).empty()) << id;
  }
}

TEST_F(PresetsApi, ReplacementRefusesAnIdThatNoAddressCouldReach) {
  const std::string kept = create_preset("Kept", full_screen_layout(1))["id"];
  OJson good = api().get("/api/v1/presets/" + kept).json();
  // Valid and placed ahead of the slashed record, so the final list check would reveal it if the
  // replacement had been stored in part.
  good["id"] = "show-1";
  OJson slashed = good;
  slashed["id"] = "cams/wide";
  slashed["name"] = "Wide cameras";
  const auto answer = api().put("/api/v1/presets", OJson{{"presets", {good, slashed}}});
  EXPECT_EQ(answer.status, 400) << answer.body;
  // The message has to give both the name and the id, so that whoever opens the library can tell
  // which of its records is at fault.
  EXPECT_NE(answer.error().find("Wide cameras"), std::string::npos) << answer.error();
  EXPECT_NE(answer.error().find("cams/wide"), std::string::npos) << answer.error();
  EXPECT_EQ(listed_ids(api()), std::vector<std::string>{kept});
  // Such an id could never be read back, which is why it is refused.
  EXPECT_EQ(api().get("/api/v1/presets/" + escaped("cams/wide")).status, 404);
}

TEST_F(PresetsApi, CaptureStoresTheEngineLayout) {
  // The recall puts source 7 on the engine with a motion of 0, and the capture that follows at
  // once is expected to find that layout in place.
  const auto recalled = api().post("/api/v1/recalls", OJson{{"superSource", full_screen_layout(7)}, {"motion", uniform_motion(0)}});
  ASSERT_EQ(recalled.status, 200) << recalled.body;
  const auto captured = api().post("/api/v1/presets/capture", OJson{{"name", "Now"}, {"squareGrid", true}, {"superSourceId", 0}});
  ASSERT_EQ(captured.status, 201) << captured.body;
  const OJson record = captured.json();
  EXPECT_EQ(record["name"], "Now");
  EXPECT_EQ(record["squareGrid"], true);
  EXPECT_EQ(record["superSource"]["boxes"].size(), 4u);
  // The stored boxes go through as_reported first because the comparison is with the engine's own
  // report in the state answer, which is taken as it is.
  EXPECT_EQ(as_reported(record["superSource"]["boxes"]), api().get("/api/v1/state").json()["superSources"][0]["boxes"]);
  EXPECT_EQ(record["superSource"]["boxes"][0]["source"], 7);
  // superSourceId tells the capture which engine to read and is not part of the preset, unlike
  // squareGrid from the same body, which is stored.
  EXPECT_FALSE(record.contains("superSourceId"));
}

TEST_F(PresetsApi, LibrarySurvivesRestart) {
  const OJson a = create_preset("A", full_screen_layout(1), uniform_motion(400));
  const OJson b = create_preset("B", full_screen_layout(2));
  restart_daemon();
  // B was created last and so is listed first. The restart must keep this order as well as the
  // records.
  EXPECT_EQ(listed_ids(api()), (std::vector<std::string>{b["id"], a["id"]}));
  EXPECT_EQ(api().get("/api/v1/presets/" + a["id"].get<std::string>()).json(), a);
}

TEST_F(PresetsApi, EveryWriteIsSeenByTheNextReadOfEachListAnswer) {
  // The lists and the Companion status are kept between library changes; each is read before every
  // write, so an answer kept from before the write would be caught by the read after it.
  ASSERT_EQ(api().post("/api/v1/recalls", OJson{{"superSource", full_screen_layout(3)}, {"motion", uniform_motion(0)}}).status, 200);
  struct Row {
    std::string id, name;
    bool shown;  // its layout is the engine's
  };
  // The expected library, in list order. Each write below changes the daemon and this model in the
  // same way, and reads() compares the two.
  std::vector<Row> model;
  // Derives every expected answer from the model and compares it with the preset list, the
  // Companion list and the Companion status. A failed ASSERT in here leaves the lambda and not the
  // test, so the remaining writes still run.
  const auto reads = [&] {
    std::vector<std::string> ids, names, verified;
    OJson rows = OJson::array();
    for (const auto& r : model) {
      ids.push_back(r.id);
      names.push_back(r.name);
      rows.push_back(OJson{{"id", r.id}, {"name", r.name}});
      if (r.shown) verified.push_back(r.id);
    }
    const auto list = api().get("/api/v1/presets");
    ASSERT_EQ(list.status, 200);
    std::vector<std::string> listed_names;
    for (const auto& s : list.json()) listed_names.push_back(s["name"].get<std::string>());
    EXPECT_EQ(listed_ids(api()), ids);
    EXPECT_EQ(listed_names, names);
    EXPECT_EQ(api().get("/api/v1/companion/presets").json(), rows);
    // The verified ids must come in list order too, because they are gathered while walking the
    // model from front to back.
    EXPECT_EQ(api().get("/api/v1/companion/status").json()["verifiedPresetIds"], OJson(verified));
  };
  const auto add = [&](const std::string& name, int source) {
    // New presets go to the front of the list. The engine was recalled with source 3, so a full
    // screen layout counts as shown exactly when its source is 3.
    model.insert(model.begin(), Row{create_preset(name, full_screen_layout(source))["id"], name, source == 3});
  };
  const auto update = [&](std::size_t at, const std::string& name, int source) {
    // An update leaves the preset where it is in the list, so the model changes its entry in
    // place. Whether it is shown may flip either way with the new source.
    const auto answer = api().put("/api/v1/presets/" + model[at].id, OJson{{"name", name}, {"superSource", full_screen_layout(source)}});
    ASSERT_EQ(answer.status, 200) << answer.body;
    model[at].name = name;
    model[at].shown = source == 3;
  };
  struct Write {
    const char* what;
    std::function<void()> write;
  };
  // The writes build on each other and address presets by position, so their order matters. After
  // the three creations and the capture the model is Captured, C, B, A, which makes C index 1 and
  // B index 2 for the two renames. Those leave Captured, B moved and A as the shown ones.
  const Write writes[] = {
      {"a first preset", [&] { add("A", 3); }},
      {"a second", [&] { add("B", 4); }},
      {"a third", [&] { add("C", 3); }},
      {"a capture", [&] {
         const auto captured = api().post("/api/v1/presets/capture", OJson{{"name", "Captured"}});
         ASSERT_EQ(captured.status, 201) << captured.body;
         // A capture copies what the engine holds, so the new preset is shown by definition.
         model.insert(model.begin(), Row{captured.json()["id"], "Captured", true});
       }},
      {"a rename that moves the layout off the engine", [&] { update(1, "C moved", 4); }},
      {"a rename that moves one onto it", [&] { update(2, "B moved", 3); }},
      {"a new order", [&] {
         // The model is reversed first and the request is then built from it, giving A, B moved, C
         // moved, Captured.
         std::reverse(model.begin(), model.end());
         std::vector<std::string> order;
         for (const auto& r : model) order.push_back(r.id);
         ASSERT_EQ(api().put("/api/v1/preset-order", OJson{{"presetIds", order}}).status, 200);
       }},
      {"a removal", [&] {
         // The request goes out before the erase because it still needs the id of the first entry,
         // which is A after the reversal.
         ASSERT_EQ(api().del("/api/v1/presets/" + model[0].id).status, 204);
         model.erase(model.begin());
       }},
      {"a whole library", [&] {
         OJson records = OJson::array();
         // Walks the model backwards so that the replacement changes the order along with the
         // names. The full records are fetched one by one because the list holds summaries, which
         // lack members that a record needs.
         for (auto it = model.rbegin(); it != model.rend(); ++it) {
           OJson record = api().get("/api/v1/presets/" + it->id).json();
           record["name"] = it->name + " opened";
           records.push_back(record);
         }
         ASSERT_EQ(api().put("/api/v1/presets", OJson{{"presets", records}}).status, 200);
         // Brings the model into the order just sent. The shown flags stay as they are, since the
         // layouts were not touched.
         std::reverse(model.begin(), model.end());
         for (auto& r : model) r.name += " opened";
       }},
      {"an empty library", [&] {
         ASSERT_EQ(api().put("/api/v1/presets", OJson{{"presets", OJson::array()}}).status, 200);
         model.clear();
       }},
  };
  for (const auto& w : writes) {
    // The checks in reads() fail at the same lines whichever write came before, so the trace adds
    // which one it was.
    SCOPED_TRACE(w.what);
    // The library has not changed since the last reads() of the previous round, so this one checks
    // that a repeated read gives the same answers. It also makes sure they have been asked for
    // just before the write.
    reads();
    w.write();
    reads();
  }
}

TEST_F(PresetsApi, ManyConcurrentRequestsLoseNothing) {
  constexpr int kWriters = 24;
  std::vector<std::thread> threads;
  std::mutex mutex;
  std::set<std::string> created;
  for (int i = 0; i < kWriters; ++i) {
    // The index is captured by value because the loop goes on changing i while the threads run.
    // The set and the mutex are shared by reference and outlive the threads, which are joined
    // below.
    threads.emplace_back([&, i] {
      // Each thread has a client of its own, so the requests travel independently and can overlap
      // in the daemon.
      HttpClient client(daemon().port());
      const auto answer = client.post("/api/v1/presets", OJson{{"name", "P" + std::to_string(i)}, {"superSource", full_screen_layout(i % 8)}});
      ASSERT_EQ(answer.status, 201) << answer.body;
      const std::string id = answer.json()["id"];
      EXPECT_EQ(client.get("/api/v1/presets/" + id).status, 200);
      EXPECT_EQ(client.get("/api/v1/status").status, 200);
      // Taken after the requests are done. Holding the lock around them would make the writers
      // take turns and defeat the test.
      std::lock_guard lock(mutex);
      created.insert(id);
    });
  }
  // All threads must have ended before created is read, as the comparison below takes no lock.
  for (auto& t : threads) t.join();
  const auto ids = listed_ids(api());
  // Compared as sets because the order in which the daemon handles the threads' requests is not
  // known in advance.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), created);
  // A set drops repeats, so the length of the list is checked separately to catch a preset listed
  // twice.
  EXPECT_EQ(ids.size(), static_cast<size_t>(kWriters));
  restart_daemon();
  // Whatever order the concurrent writes ended in, the restart has to bring back the same one.
  EXPECT_EQ(listed_ids(api()), ids);
}

}  // namespace
}  // namespace orvanta::testing
