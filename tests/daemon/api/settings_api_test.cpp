// GET/PUT settings, GET state, the mock's engines, POST connection.
#include <fstream>

#include "api_fixture.h"

namespace orvanta::testing {
namespace {

using SettingsApi = DaemonTest;

TEST_F(SettingsApi, DefaultsAndPartialUpdates) {
  // An address that was not set is left out of the answer altogether instead of being sent as null
  // or an empty string.
  EXPECT_EQ(api().get("/api/v1/settings").json(), (OJson{{"frameRateHz", 30}, {"mockSuperSourceCount", 1}}));
  auto put = api().put("/api/v1/settings", OJson{{"frameRateHz", 50}});
  ASSERT_EQ(put.status, 200) << put.body;
  // Only the address is sent, so the 50 stored just before has to survive: a PUT merges the
  // members it is given into the stored settings.
  put = api().put("/api/v1/settings", OJson{{"atemHost", "192.168.10.240"}});
  ASSERT_EQ(put.status, 200) << put.body;
  const OJson expected{{"frameRateHz", 50}, {"atemHost", "192.168.10.240"}, {"mockSuperSourceCount", 1}};
  EXPECT_EQ(put.json(), expected);
  EXPECT_EQ(api().get("/api/v1/settings").json(), expected);
  EXPECT_EQ(api().get("/api/v1/status").json()["mode"], "mock") << "storing an address does not connect";
  // The same settings after a restart show that they were written to disk and not only held in
  // memory.
  restart_daemon();
  EXPECT_EQ(api().get("/api/v1/settings").json(), expected);
  // An empty address clears the stored one, and the member disappears from the answer again.
  EXPECT_EQ(api().put("/api/v1/settings", OJson{{"atemHost", ""}}).json().contains("atemHost"), false);
}

TEST_F(SettingsApi, BadSettingsChangeNothing) {
  // 24 differs from the default of 30, so a fall back to the defaults would be noticed as well as
  // a wrongly stored value.
  ASSERT_EQ(api().put("/api/v1/settings", OJson{{"frameRateHz", 24}}).status, 200);
  const auto before = api().get("/api/v1/settings").body;
  // Two of the bodies pair a valid member with a bad one. With 24 stored, a frame rate of 30
  // beside the bad address atem.local must not be kept: a body is taken as a whole or not at all.
  const std::vector<OJson> bodies = {
      {{"frameRateHz", 0}},
      {{"frameRateHz", 61}},
      {{"frameRateHz", 29.97}},
      {{"frameRateHz", "30"}},
      {{"frameRateHz", 30}, {"atemHost", "atem.local"}},
      {{"atemHost", "300.1.1.1"}},
      {{"mockSuperSourceCount", 3}},
      {{"mockSuperSourceCount", 2}, {"frameRateHz", -1}},
  };
  for (const auto& body : bodies) {
    const auto answer = api().put("/api/v1/settings", body);
    EXPECT_EQ(answer.status, 400) << body.dump();
    EXPECT_FALSE(answer.error().empty()) << body.dump();
  }
  EXPECT_EQ(api().send("PUT", "/api/v1/settings", "{", {{"Content-Type", "application/json"}}).status, 400);
  EXPECT_EQ(api().get("/api/v1/settings").body, before);
  // One body asked for two engines along with a bad frame rate, so the mock itself must still have
  // one, not just the stored settings.
  EXPECT_EQ(api().get("/api/v1/state").json()["superSources"].size(), 1u);
}

TEST_F(SettingsApi, MockStateAndEngines) {
  const OJson state = api().get("/api/v1/state").json();
  // The mock is no switcher that could name its protocol or model.
  EXPECT_TRUE(state.contains("protocolVersion") && state["protocolVersion"].is_null()) << state.dump();
  // The member has to be there with the value null; leaving it out would fail too.
  EXPECT_TRUE(state.contains("modelId") && state["modelId"].is_null()) << state.dump();
  ASSERT_EQ(state["superSources"].size(), 1u);
  EXPECT_EQ(state["superSources"][0]["id"], 0);
  ASSERT_EQ(state["superSources"][0]["boxes"].size(), 4u);
  const OJson inputs = state["inputs"];
  ASSERT_GT(inputs.size(), 4u);
  // Compared as an array below, so the order of the uses counts as well as their names.
  const OJson every_use = {"auxiliary", "multiviewer", "superSourceArt", "superSourceBox",
                           "keySource", "auxiliary1", "auxiliary2", "webcamOut"};
  EXPECT_EQ(inputs[0], (OJson{{"id", 0}, {"shortName", "BLK"}, {"longName", "Black"}, {"availability", every_use}}));
  for (const auto& in : inputs) {
    EXPECT_FALSE(in["shortName"].get<std::string>().empty());
    EXPECT_FALSE(in["longName"].get<std::string>().empty());
    EXPECT_EQ(in["availability"], every_use) << "the mock accepts every input anywhere: " << in.dump();
  }

  ASSERT_EQ(api().put("/api/v1/settings", OJson{{"mockSuperSourceCount", 2}}).json()["mockSuperSourceCount"], 2);
  ASSERT_EQ(api().get("/api/v1/state").json()["superSources"].size(), 2u);
  // A duration of 0 means the boxes are on the target when the answer arrives, so the state read
  // next can serve as the reference for the rest of the test.
  const auto moved = api().post("/api/v1/recalls", OJson{{"superSource", full_screen_layout(3)}, {"motion", uniform_motion(0)}, {"superSourceId", 1}});
  ASSERT_EQ(moved.status, 200) << moved.body;
  const OJson engine2 = api().get("/api/v1/state").json()["superSources"][1]["boxes"];
  EXPECT_EQ(engine2, as_reported(full_screen_layout(3)["boxes"]));
  // A cropped box on the mock: its flag follows its crops.
  OJson cropped_layout = full_screen_layout(3);
  cropped_layout["boxes"][0]["cropLeft"] = 2500;
  ASSERT_EQ(api().post("/api/v1/recalls", OJson{{"superSource", cropped_layout}, {"motion", uniform_motion(0)}, {"superSourceId", 1}}).status, 200);
  const OJson cropped_box = api().get("/api/v1/state").json()["superSources"][1]["boxes"][0];
  EXPECT_EQ(cropped_box["cropped"], true) << cropped_box.dump();
  // The crop of 2500 on the left comes back unchanged, with the other three sides at 0.
  EXPECT_EQ(cropped_box["switcherCrop"], (OJson{{"top", 0}, {"right", 0}, {"bottom", 0}, {"left", 2500}}));
  // Takes the crop away again, so that engine 1 matches engine2 before the restart and the
  // comparison after it tests only what was stored.
  ASSERT_EQ(api().post("/api/v1/recalls", OJson{{"superSource", full_screen_layout(3)}, {"motion", uniform_motion(0)}, {"superSourceId", 1}}).status, 200);
  ASSERT_EQ(api().get("/api/v1/state").json()["superSources"][1]["boxes"], engine2);

  restart_daemon();
  EXPECT_EQ(api().get("/api/v1/state").json()["superSources"][1]["boxes"], engine2) << "the mock's boxes persist";

  ASSERT_EQ(api().put("/api/v1/settings", OJson{{"mockSuperSourceCount", 1}}).status, 200);
  EXPECT_EQ(api().get("/api/v1/state").json()["superSources"].size(), 1u);
  // Going back up to two must not bring the old boxes back. If the engine were merely hidden at a
  // count of one, source 3 would still fill its boxes here.
  ASSERT_EQ(api().put("/api/v1/settings", OJson{{"mockSuperSourceCount", 2}}).status, 200);
  EXPECT_NE(api().get("/api/v1/state").json()["superSources"][1]["boxes"], engine2)
      << "going down to one engine clears SuperSource 2";
}

TEST_F(SettingsApi, AFailedWriteLeavesTheMockAsItWas) {
  TempDir folder;
  DaemonOptions options;
  options.data_dir = folder.path() / "presets";
  // The settings get a folder apart from the presets, so it can be removed below without touching
  // the library.
  options.settings_path = folder.path() / "config" / "settings.json";
  start_daemon(options);
  ASSERT_EQ(api().put("/api/v1/settings", OJson{{"frameRateHz", 25}}).status, 200);
  // A file where the settings folder was: the next write cannot happen (even for root).
  std::filesystem::remove_all(folder.path() / "config");
  // With a plain file named config, no path below it can be opened or created. Taking away write
  // permission would not do, since root ignores it.
  std::ofstream(folder.path() / "config") << "in the way";

  const auto answer = api().put("/api/v1/settings", OJson{{"mockSuperSourceCount", 2}});
  // The body is valid, so this is a 500 for the failed storage and not a 400 for the request.
  EXPECT_EQ(answer.status, 500) << answer.body;
  EXPECT_FALSE(answer.error().empty());
  // The value in memory must not run ahead of the disk: the answer still gives the count from
  // before the failed write.
  EXPECT_EQ(api().get("/api/v1/settings").json()["mockSuperSourceCount"], 1);
  EXPECT_EQ(api().get("/api/v1/state").json()["superSources"].size(), 1u) << "the mock follows only stored settings";
  // Engine 1 was not created, so a recall on it is refused like one for an engine the mock lacks.
  EXPECT_EQ(api().post("/api/v1/recalls", OJson{{"superSource", full_screen_layout(2)}, {"superSourceId", 1}}).status, 400);
}

TEST_F(SettingsApi, ConnectionTargets) {
  // A host name, an address with too few parts, and a valid address with text after it: the whole
  // string has to be an IPv4 address.
  for (const std::string host : {"atem.local", "1.2.3", "192.168.1.1 && reboot"}) {
    const auto answer = api().post("/api/v1/connection", OJson{{"host", host}});
    EXPECT_EQ(answer.status, 400) << host;
    EXPECT_FALSE(answer.error().empty());
  }
  EXPECT_EQ(api().post("/api/v1/connection", OJson{{"host", 5}}).status, 400);
  // The empty string is the one value here that is not an address and is still accepted. It
  // selects the mock, and the answer is the resulting status.
  const auto back = api().post("/api/v1/connection", OJson{{"host", ""}});
  ASSERT_EQ(back.status, 200) << back.body;
  EXPECT_EQ(back.json()["mode"], "mock");
  EXPECT_EQ(back.json()["connection"], "connected");
  EXPECT_TRUE(back.json().contains("updatedAt"));
  EXPECT_EQ(api().get("/api/v1/status").json()["mode"], "mock");
}

TEST_F(SettingsApi, EmptyHostVariableMeansNoSwitcherDespiteStoredAddress) {
  // This address lies in a range reserved for documentation, so no real switcher is expected to
  // answer there.
  ASSERT_EQ(api().put("/api/v1/settings", OJson{{"atemHost", "192.0.2.1"}}).status, 200);
  daemon().write_stdin("shutdown\n");
  // The first daemon must be gone before the second starts, because both use the same data folder.
  ASSERT_TRUE(daemon().wait_exit(std::chrono::seconds(3)));
  // Copied from the finished daemon so that the next one uses the same files. Only the host
  // changes, and its empty value has to win over the stored address.
  DaemonOptions options = daemon().options();
  options.host = "";
  const auto previous = std::move(daemon_);  // owns the data folder the next run reads
  start_daemon(options);
  const OJson status = api().get("/api/v1/status").json();
  EXPECT_EQ(status["mode"], "mock");
  // The empty variable decides what this run connects to but does not erase the stored address.
  EXPECT_EQ(api().get("/api/v1/settings").json()["atemHost"], "192.0.2.1");
}

}  // namespace
}  // namespace orvanta::testing
