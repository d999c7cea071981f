// What the service refuses from careless or hostile clients: bodies nesting too deep, bodies and
// heads too large, preset names too long. Each refusal is a 4xx with the error sentence, nothing is
// stored, and the service keeps answering.
#include "api_fixture.h"
#include "raw_connection.h"

namespace orvanta::testing {
namespace {

using namespace std::chrono_literals;
using LimitsApi = DaemonTest;

// The limit on request bodies (8 MB) and on request heads (16 KB).
constexpr std::size_t kBodyLimit = 8u * 1024u * 1024u;
constexpr std::size_t kHeadLimit = 16u * 1024u;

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

std::string post_head(const std::string& path, const std::string& extra) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + extra + "\r\n";
}

TEST_F(LimitsApi, ABodyOverTheLimitIsRefusedFromItsHead) {
  // Only the head is sent: the answer comes before any of the body, so none of it was read.
  RawConnection announced(daemon().port());
  ASSERT_TRUE(announced.send(post_head("/api/v1/presets", "Content-Length: " + std::to_string(200u * 1024u * 1024u) + "\r\n")));
  const auto answer = announced.read_answer(5s);
  EXPECT_EQ(answer_status(answer), 413) << answer;
  EXPECT_EQ(OJson::parse(answer_body(answer), nullptr, false),
            (OJson{{"error", "The request is too large: a request body may hold at most 8 MB."}}));
  EXPECT_TRUE(announced.closed_by_peer(5s));

  // A chunked body says no length: it is cut where it passes the limit.
  RawConnection chunked(daemon().port());
  ASSERT_TRUE(chunked.send(post_head("/api/v1/presets", "Transfer-Encoding: chunked\r\n")));
  const std::string chunk(1024 * 1024, ' ');
  std::string answer_to_chunks;
  for (int i = 0; i < 12 && answer_to_chunks.empty(); ++i) {
    if (!chunked.send("100000\r\n" + chunk + "\r\n")) break;
    answer_to_chunks = chunked.read_answer(50ms);
  }
  if (answer_to_chunks.empty()) answer_to_chunks = chunked.read_answer(5s);
  EXPECT_EQ(answer_status(answer_to_chunks), 413) << answer_to_chunks;

  // A whole body just over the limit, sent at once by an ordinary client, gets the same answer.
  const std::string name(kBodyLimit, 'n');
  const auto whole = api().send("POST", "/api/v1/presets", "{\"name\":\"" + name + "\",\"superSource\":{}}", kJson);
  EXPECT_EQ(whole.status, 413);
  EXPECT_EQ(whole.error(), "The request is too large: a request body may hold at most 8 MB.");

  EXPECT_TRUE(api().get("/api/v1/presets").json().empty());
  EXPECT_EQ(api().get("/api/v1/status").status, 200);
}

TEST_F(LimitsApi, AWholeLibraryOfFiveHundredPresetsFitsInOneRequest) {
  OJson record = create_preset("Model", full_screen_layout(1), uniform_motion(800));
  OJson presets = OJson::array();
  for (int i = 0; i < 500; ++i) {
    record["id"] = "preset-" + std::to_string(i);
    record["name"] = std::string(200, 'a' + i % 26);
    presets.push_back(record);
  }
  const auto replaced = api().put("/api/v1/presets", OJson{{"presets", presets}});
  ASSERT_EQ(replaced.status, 200) << replaced.body.substr(0, 200);
  EXPECT_EQ(api().get("/api/v1/presets").json().size(), 500u);
}

TEST_F(LimitsApi, AHeadOverTheLimitIsRefused) {
  RawConnection c(daemon().port());
  const std::string big_header = "X-Filler: " + std::string(kHeadLimit, 'x') + "\r\n";
  ASSERT_TRUE(c.send(post_head("/api/v1/presets", big_header + "Content-Length: 2\r\n")));
  const auto answer = c.read_answer(5s);
  EXPECT_EQ(answer_status(answer), 431) << answer;
  EXPECT_EQ(OJson::parse(answer_body(answer), nullptr, false),
            (OJson{{"error", "The request's headers are too large: they may hold at most 16 KB."}}));
  EXPECT_TRUE(api().get("/api/v1/presets").json().empty());

  // A head just within the limit is served as usual.
  RawConnection within(daemon().port());
  ASSERT_TRUE(within.send("GET /api/v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: " + std::string(kHeadLimit - 200, 'x') +
                          "\r\n\r\n"));
  EXPECT_EQ(answer_status(within.read_answer(5s)), 200);
}

TEST_F(LimitsApi, RefusalsWhileReadingCarryCorsForTheEditor) {
  RawConnection c(daemon().port());
  ASSERT_TRUE(c.send(post_head("/api/v1/presets", "Origin: orvanta://app\r\nContent-Length: 999999999\r\n")));
  const auto answer = c.read_answer(5s);
  EXPECT_EQ(answer_status(answer), 413) << answer;
  EXPECT_NE(answer.find("Access-Control-Allow-Origin: orvanta://app\r\n"), std::string::npos) << answer;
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
