// What the service refuses from careless or hostile clients: bodies nesting too deep, preset names
// too long. Each refusal is a 400 with the error sentence, nothing is stored, and the service keeps
// answering.
#include "api_fixture.h"

namespace orvanta::testing {
namespace {

using LimitsApi = DaemonTest;

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A preset body whose extra member `note` makes the whole body nest `depth` levels.
std::string preset_nesting(std::size_t depth) {
  OJson body{{"name", "Deep"}, {"superSource", full_screen_layout(1)}};
  std::string text = body.dump();
  text.pop_back();
  return text + ",\"note\":" + nested_arrays(depth - 1) + "}";
}

const std::map<std::string, std::string> kJson{{"Content-Type", "application/json"}};

TEST_F(LimitsApi, NestingIsRefusedPastSixtyFourLevels) {
  const auto at_limit = api().send("POST", "/api/v1/presets", preset_nesting(64), kJson);
  EXPECT_EQ(at_limit.status, 201) << at_limit.body;

  const auto past = api().send("POST", "/api/v1/presets", preset_nesting(65), kJson);
  EXPECT_EQ(past.status, 400);
  EXPECT_EQ(past.error(), "The request body nests deeper than 64 levels.");
  EXPECT_EQ(api().get("/api/v1/presets").json().size(), 1u);
}

TEST_F(LimitsApi, AHundredThousandLevelsAnswer400OnEveryJsonRoute) {
  // Once as a preset's name, where the copy of the parsed value used to run the stack out.
  const std::string deep = nested_arrays(100000);
  struct Case {
    const char* method;
    const char* path;
    std::string body;
  };
  const Case cases[] = {
      {"POST", "/api/v1/presets", "{\"name\":" + deep + ",\"superSource\":{}}"},
      {"PUT", "/api/v1/presets", "{\"presets\":" + deep + "}"},
      {"PUT", "/api/v1/settings", "{\"frameRateHz\":" + deep + "}"},
      {"POST", "/api/v1/recalls", deep},
      {"PUT", "/api/v1/companion/lan", deep},
  };
  for (const auto& c : cases) {
    const auto answer = api().send(c.method, c.path, c.body, kJson);
    EXPECT_EQ(answer.status, 400) << c.method << " " << c.path;
    EXPECT_EQ(answer.error(), "The request body nests deeper than 64 levels.") << c.path;
    ASSERT_EQ(api().get("/api/v1/status").status, 200) << "the service ended after " << c.path;
  }
  EXPECT_TRUE(api().get("/api/v1/presets").json().empty());
  EXPECT_TRUE(daemon().running());
}

TEST_F(LimitsApi, PresetNamesAreCappedAtTwoHundredCharacters) {
  const std::string longest(200, 'n');
  // 200 characters of two bytes each are still 200 characters.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "\xc3\xa9";
  const OJson created = create_preset(longest, full_screen_layout(1));
  create_preset(accented, full_screen_layout(2));
  const std::string id = created["id"];

  const std::string too_long(201, 'n');
  const auto post = api().post("/api/v1/presets", OJson{{"name", too_long}, {"superSource", full_screen_layout(1)}});
  EXPECT_EQ(post.status, 400);
  EXPECT_EQ(post.error(), "Preset name is too long");
  const auto put = api().put("/api/v1/presets/" + id, OJson{{"name", too_long}, {"superSource", full_screen_layout(1)}});
  EXPECT_EQ(put.status, 400);
  EXPECT_EQ(put.error(), "Preset name is too long");
  const auto capture = api().post("/api/v1/presets/capture", OJson{{"name", too_long}});
  EXPECT_EQ(capture.status, 400);
  EXPECT_EQ(capture.error(), "Preset name is too long");

  const auto list = api().get("/api/v1/presets").json();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]["name"], longest);
}

TEST_F(LimitsApi, StoredLibrariesWithLongerNamesStillLoad) {
  // A show written before the cap replaces the library as it is, and survives a restart.
  OJson record = create_preset("Old", full_screen_layout(1));
  record["name"] = std::string(500, 'o');
  const auto replaced = api().put("/api/v1/presets", OJson{{"presets", OJson::array({record})}});
  ASSERT_EQ(replaced.status, 200) << replaced.body;
  restart_daemon();
  const auto list = api().get("/api/v1/presets").json();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], std::string(500, 'o'));
}

}  // namespace
}  // namespace orvanta::testing
