// The switcher's macro pool through the service, on the mock: a preset's move stored into a slot,
// the pool listed, a macro run until the boxes stand where the preset puts them; and the requests
// refused on the way.
#include <chrono>
#include <thread>

#include "api_fixture.h"

namespace orvanta::testing {
namespace {

using namespace std::chrono_literals;
using SwitcherMacrosApi = DaemonTest;

// The four boxes differ by index, so a box that ends up in another's place cannot compare equal.
// With first_source 2 the sources run 2, 3, 4, 5 and the next argument runs 1500, 600, -300,
// -1200. The flag i != 3 is false for the last box alone, so the layout mixes both values.
OJson cropped_layout(int first_source) {
  OJson boxes = OJson::array();
  for (int i = 0; i < 4; ++i) boxes.push_back(box_record(i, i != 3, first_source + i, 1500 - 900 * i, 200 * i - 300, 350, 0, 0, 1000 * i, 0));
  return OJson{{"id", 0}, {"boxes", boxes}};
}

// Polls the mock's boxes until they equal `wanted` or a generous deadline passes; the last seen.
OJson wait_for_boxes(const HttpClient& api, const OJson& wanted) {
  OJson seen;
  // The steady clock keeps the deadline right even if the system time is changed during the wait.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    seen = api.get("/api/v1/state").json()["superSources"][0]["boxes"];
    if (seen == wanted) break;
    // At one request per 20 ms, the 20 s allow at most about a thousand polls.
    std::this_thread::sleep_for(20ms);
  }
  // Returning the boxes rather than a yes or no lets the caller's EXPECT_EQ print how they differ
  // when time runs out.
  return seen;
}

TEST_F(SwitcherMacrosApi, StoresListsAndRunsAPresetsMoveUntilTheBoxesStandOnThePreset) {
  const OJson layout = cropped_layout(2);
  const std::string id = create_preset("Wide shot", layout, uniform_motion(400))["id"];
  // The slot is still empty, so "replace": false does not stand in the way. The same index and
  // name are used below for the file, the listing and the run.
  const auto stored = api().post("/api/v1/presets/" + id + "/macro",
                                 OJson{{"superSourceId", 0}, {"from", "switcher"}, {"index", 4}, {"name", "Go wide"}, {"replace", false}});
  ASSERT_EQ(stored.status, 200) << stored.body;
  const OJson slot = stored.json();
  EXPECT_EQ(slot["index"], 4);
  EXPECT_EQ(slot["name"], "Go wide");
  EXPECT_EQ(slot["description"], "Orvanta: Wide shot");
  EXPECT_EQ(slot["used"], true);
  // The headers carry the counts as text and the body as numbers, so the numbers are turned into
  // text before they are compared.
  EXPECT_EQ(std::to_string(slot["ops"].get<int>()), stored.header("Orvanta-Macro-Ops"));
  EXPECT_EQ(std::to_string(slot["frames"].get<int>()), stored.header("Orvanta-Macro-Frames"));
  EXPECT_GT(slot["frames"].get<int>(), 1) << "a 400 ms move takes several frames";

  // The GET gives the same macro as a file: one code path builds both.
  const auto file = api().get("/api/v1/presets/" + id + "/macro?index=4&name=Go%20wide");
  // Only the operation counts are compared here, not the contents of the file.
  EXPECT_EQ(file.header("Orvanta-Macro-Ops"), stored.header("Orvanta-Macro-Ops"));

  const auto listed = api().get("/api/v1/switcher/macros");
  ASSERT_EQ(listed.status, 200) << listed.body;
  const OJson pool = listed.json()["macros"];
  // An ASSERT, because the loop below would prove nothing on an empty or short list. Indexes run
  // from 0 to 99.
  ASSERT_EQ(pool.size(), 100u);
  for (std::size_t i = 0; i < pool.size(); ++i) {
    // A slot's position in the list is its index, which is what lets the other tests read slot 7
    // as ["macros"][7].
    EXPECT_EQ(pool[i]["index"], i);
    if (i == 4) {
      // Comparing the whole object also fixes the set of keys: the listing leaves out the ops and
      // frames that the answer to a store carries.
      EXPECT_EQ(pool[i], (OJson{{"index", 4}, {"name", "Go wide"}, {"description", "Orvanta: Wide shot"}, {"used", true}}));
    } else {
      EXPECT_EQ(pool[i], (OJson{{"index", i}, {"name", ""}, {"description", ""}, {"used", false}})) << i;
    }
  }

  const OJson target = as_reported(layout["boxes"]);
  // If the boxes already stood on the target, the wait at the end would succeed at once even
  // though the macro had done nothing.
  ASSERT_NE(api().get("/api/v1/state").json()["superSources"][0]["boxes"], target) << "the mock must start elsewhere";
  const auto run = api().post("/api/v1/switcher/macros/4/run", OJson::object());
  // 202 says only that the run was accepted. The move plays on afterwards, so the result has to be
  // polled for.
  ASSERT_EQ(run.status, 202) << run.body;
  EXPECT_EQ(run.json()["name"], "Go wide");
  EXPECT_EQ(wait_for_boxes(api(), target), target);
}

TEST_F(SwitcherMacrosApi, AUsedSlotIsOverwrittenOnlyWhenAskedAndKeepsWhatItHeldOtherwise) {
  const std::string first = create_preset("First", cropped_layout(1), uniform_motion(100))["id"];
  const std::string second = create_preset("Second", full_screen_layout(6), uniform_motion(100))["id"];
  // No name is sent, and the checks below expect "First": the macro takes the preset's name when
  // the request gives none.
  ASSERT_EQ(api().post("/api/v1/presets/" + first + "/macro", OJson{{"index", 7}}).status, 200);

  // The null entry is never sent. It stands for a body without the "replace" key, which must be
  // refused just as an explicit false is.
  for (const OJson& replace : {OJson(false), OJson(nullptr)}) {
    OJson body{{"index", 7}, {"name", "Other"}};
    if (!replace.is_null()) body["replace"] = replace;
    const auto refused = api().post("/api/v1/presets/" + second + "/macro", body);
    EXPECT_EQ(refused.status, 409) << refused.body;
    // Messages count slots from 1 while requests count from 0, so index 7 reads as slot 8.
    EXPECT_NE(refused.error().find("slot 8"), std::string::npos) << refused.error();
    EXPECT_NE(refused.error().find("\"First\""), std::string::npos) << refused.error();
  }
  // Both refusals must leave the slot untouched, not merely answer 409.
  EXPECT_EQ(api().get("/api/v1/switcher/macros").json()["macros"][7]["name"], "First");

  const auto replaced = api().post("/api/v1/presets/" + second + "/macro", OJson{{"index", 7}, {"name", "Other"}, {"replace", true}});
  ASSERT_EQ(replaced.status, 200) << replaced.body;
  // The name comes from the request and the description from the preset, so both must change for
  // the slot to count as overwritten.
  EXPECT_EQ(api().get("/api/v1/switcher/macros").json()["macros"][7],
            (OJson{{"index", 7}, {"name", "Other"}, {"description", "Orvanta: Second"}, {"used", true}}));

  // The pool is the mock's own: it is there again after a restart, and still plays.
  restart_daemon();
  EXPECT_EQ(api().get("/api/v1/switcher/macros").json()["macros"][7]["name"], "Other");
  ASSERT_EQ(api().post("/api/v1/switcher/macros/7/run", OJson::object()).status, 202);
  const OJson target = as_reported(full_screen_layout(6)["boxes"]);
  EXPECT_EQ(wait_for_boxes(api(), target), target);
}

TEST_F(SwitcherMacrosApi, RefusesWhatItCannotStoreOrRunWithASentence) {
  // The preset itself is valid, so a request on its path can be refused only for its body.
  const std::string id = create_preset("Plain", cropped_layout(1), uniform_motion(100))["id"];
  const std::string path = "/api/v1/presets/" + id + "/macro";
  // `says` is a fragment the error text must contain, which ties each refusal to its cause and not
  // just to a status.
  struct Case {
    std::string label;
    std::string path;
    OJson body;
    int status;
    std::string says;
  };
  // Cases about another field leave "index" out and must still be refused for the field they name.
  // A preset that does not exist and an empty slot give 404, the other cases 400. The run messages
  // count from 1 again: index 100 is "slot 101" and index 3 is "slot 4".
  const Case cases[] = {
      {"unknown preset", "/api/v1/presets/nope/macro", OJson{{"index", 1}}, 404, "nope"},
      {"slot out of range", path, OJson{{"index", 100}}, 400, "index"},
      {"slot as text", path, OJson{{"index", "4"}}, 400, "index"},
      {"slot not whole", path, OJson{{"index", 4.5}}, 400, "index"},
      {"engine out of range", path, OJson{{"superSourceId", 2}}, 400, "superSourceId"},
      {"unknown start", path, OJson{{"from", "nope"}}, 400, "nope"},
      {"start not text", path, OJson{{"from", 3}}, 400, "from"},
      {"name not text", path, OJson{{"name", 3}}, 400, "name"},
      {"empty name", path, OJson{{"name", ""}}, 400, "name"},
      {"bad switcher rate", path, OJson{{"switcherFrameRate", 0}}, 400, "switcherFrameRate"},
      {"bad animation rate", path, OJson{{"animationRate", 61}}, 400, "animationRate"},
      {"animation rate as text", path, OJson{{"animationRate", "10"}}, 400, "animationRate"},
      {"replace not a flag", path, OJson{{"replace", "yes"}}, 400, "replace"},
      {"body not an object", path, OJson::array(), 400, "object"},
      {"run: slot not a number", "/api/v1/switcher/macros/four/run", OJson::object(), 400, "index"},
      {"run: negative slot", "/api/v1/switcher/macros/-1/run", OJson::object(), 400, "index"},
      {"run: slot past the pool", "/api/v1/switcher/macros/100/run", OJson::object(), 400, "slot 101"},
      {"run: empty slot", "/api/v1/switcher/macros/3/run", OJson::object(), 404, "slot 4"},
  };
  for (const Case& c : cases) {
    const auto answer = api().post(c.path, c.body);
    EXPECT_EQ(answer.status, c.status) << c.label << ": " << answer.body;
    EXPECT_NE(answer.error().find(c.says), std::string::npos) << c.label << ": " << answer.error();
  }
  const OJson pool = api().get("/api/v1/switcher/macros").json()["macros"];
  // This relies on the pool starting empty, so one used slot would mean that a refused request had
  // written something.
  for (const auto& slot : pool) EXPECT_EQ(slot["used"], false) << "nothing refused was stored: " << slot;
}

TEST_F(SwitcherMacrosApi, TheEditorsPageMayReadWhatTheMacroHolds) {
  const std::string id = create_preset("Plain", cropped_layout(1), uniform_motion(100))["id"];
  // A browser lets a page from another origin read such response headers only when
  // Access-Control-Expose-Headers lists them. Each name is therefore checked twice, once for being
  // sent and once for being listed.
  const auto answer = api().get("/api/v1/presets/" + id + "/macro", {{"Origin", "orvanta://app"}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  const std::string exposed = answer.header("Access-Control-Expose-Headers");
  for (const char* name : {"Orvanta-Macro-Animation-Rate", "Orvanta-Macro-Sleep-Frames", "Orvanta-Macro-Frames", "Orvanta-Macro-Ops",
                           "Orvanta-Macro-Ops-Warning", "Orvanta-Macro-Ops-Limit"}) {
    EXPECT_FALSE(answer.header(name).empty()) << name;
    EXPECT_NE(exposed.find(name), std::string::npos) << name << " in " << exposed;
  }
}

}  // namespace
}  // namespace orvanta::testing
