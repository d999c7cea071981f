// Who may use the loopback API: CORS only for the Editor's origins, loopback Host names only, JSON
// bodies only; unknown paths are 404.
#include "api_fixture.h"

namespace orvanta::testing {
namespace {

using SecurityApi = DaemonTest;

TEST_F(SecurityApi, EditorOriginsGetCorsAnswers) {
  for (const std::string origin : {"orvanta://app", "http://127.0.0.1:5173", "http://localhost:5173"}) {
    // This is the preflight a browser sends before a cross-origin PUT with a JSON body. The real
    // request follows only if the answer allows the origin, the method and the content-type
    // header.
    const auto preflight = api().send("OPTIONS", "/api/v1/presets", "",
                                      {{"Origin", origin},
                                       {"Access-Control-Request-Method", "PUT"},
                                       {"Access-Control-Request-Headers", "content-type"}});
    // Integer division accepts the whole 2xx range, so 200 and 204 both pass.
    EXPECT_EQ(preflight.status / 100, 2) << origin;
    // The answer names the asking origin itself rather than a wildcard.
    EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), origin);
    EXPECT_NE(preflight.header("Access-Control-Allow-Methods").find("PUT"), std::string::npos);
    EXPECT_NE(preflight.header("Access-Control-Allow-Methods").find("DELETE"), std::string::npos);
    EXPECT_NE(preflight.header("Access-Control-Allow-Headers").find("content-type"), std::string::npos);

    // The preflight alone is not enough: a browser also keeps the real answer from the page unless
    // it carries the allowing header.
    const auto get = api().get("/api/v1/status", {{"Origin", origin}});
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.header("Access-Control-Allow-Origin"), origin);
  }
}

TEST_F(SecurityApi, ForeignOriginsAreRefused) {
  // Gives the library content to lose, so the empty list written below would show in the final
  // comparison.
  create_preset("Keep", full_screen_layout(1));
  const auto before = api().get("/api/v1/presets").body;
  // Browsers send the word null for opaque origins, such as a sandboxed frame. The last entry has
  // a loopback address but another port, and the port is part of an origin.
  for (const std::string origin : {"https://attacker.example", "null", "http://127.0.0.1:9999"}) {
    const auto preflight = api().send("OPTIONS", "/api/v1/presets", "",
                                      {{"Origin", origin}, {"Access-Control-Request-Method", "PUT"}});
    EXPECT_GE(preflight.status, 400) << origin;
    EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "") << origin;

    const auto get = api().get("/api/v1/presets", {{"Origin", origin}});
    EXPECT_EQ(get.status, 403) << origin;
    EXPECT_EQ(get.header("Access-Control-Allow-Origin"), "");

    // A valid body that would empty the library if it were let through, so the 403 can only come
    // from the origin.
    const auto write = api().put("/api/v1/presets", OJson{{"presets", OJson::array()}}, {{"Origin", origin}});
    EXPECT_EQ(write.status, 403);
  }
  EXPECT_EQ(api().get("/api/v1/presets").body, before);
}

TEST_F(SecurityApi, OriginListComesFromTheEnvironment) {
  DaemonOptions options;
  options.extra_env["ORVANTA_ALLOWED_ORIGINS"] = "http://127.0.0.1:7000";
  start_daemon(options);
  EXPECT_EQ(api().get("/api/v1/status", {{"Origin", "http://127.0.0.1:7000"}}).header("Access-Control-Allow-Origin"),
            "http://127.0.0.1:7000");
  // The list from the environment replaces the built-in one instead of adding to it, so the
  // Editor's default origin is now refused.
  EXPECT_EQ(api().get("/api/v1/status", {{"Origin", "orvanta://app"}}).status, 403);
}

TEST_F(SecurityApi, NonLoopbackHostNamesAreRefused) {
  for (const std::string& host : std::vector<std::string>{
           "attacker.example", "attacker.example:" + std::to_string(daemon().port()), "192.168.1.10"}) {
    const auto answer = api().get("/api/v1/status", {{"Host", host}});
    EXPECT_EQ(answer.status, 403) << host;
    EXPECT_FALSE(answer.error().empty());
  }
  // A loopback name passes with the port or without it.
  for (const std::string& host : std::vector<std::string>{"localhost:" + std::to_string(daemon().port()), "127.0.0.1"}) {
    EXPECT_EQ(api().get("/api/v1/status", {{"Host", host}}).status, 200) << host;
  }
}

TEST_F(SecurityApi, WritesMustBeJson) {
  const std::string body = OJson{{"name", "x"}, {"superSource", full_screen_layout(1)}}.dump();
  // These are the three types a plain HTML form can send, which browsers let through without a
  // preflight. The body is valid JSON, so the 415 is due to the type alone.
  for (const std::string type : {"text/plain", "application/x-www-form-urlencoded", "multipart/form-data; boundary=x"}) {
    const auto answer = api().send("POST", "/api/v1/presets", body, {{"Content-Type", type}});
    EXPECT_EQ(answer.status, 415) << type;
    EXPECT_FALSE(answer.error().empty());
  }
  // With no headers given there is no declared type, and that is refused like a wrong one.
  EXPECT_EQ(api().send("POST", "/api/v1/recalls", body, {}).status, 415);
  EXPECT_EQ(api().get("/api/v1/presets").json(), OJson::array());
  // PUT bodies too: the guard runs before the body is read, so it must judge by the headers.
  const auto before = api().get("/api/v1/settings").body;
  for (const std::string type : {"text/plain", "application/x-www-form-urlencoded"}) {
    // 12 is a valid rate and not the default, so a write that got through would change the
    // settings compared below.
    const auto answer = api().send("PUT", "/api/v1/settings", R"({"frameRateHz": 12})", {{"Content-Type", type}});
    EXPECT_EQ(answer.status, 415) << type << ": " << answer.body;
    EXPECT_FALSE(answer.error().empty());
  }
  EXPECT_EQ(api().send("PUT", "/api/v1/settings", R"({"frameRateHz": 12})", {}).status, 415);
  EXPECT_EQ(api().get("/api/v1/settings").body, before);
  // The same body as above is accepted once the type is right, and a charset parameter after the
  // type does no harm.
  EXPECT_EQ(api().send("POST", "/api/v1/presets", body, {{"Content-Type", "application/json; charset=utf-8"}}).status, 201);
}

TEST_F(SecurityApi, UnknownPathsAre404) {
  for (const std::string path : {"/", "/api/v1/", "/api/v1/unknown", "/api/v2/status", "/api/v1/presets/a/b"}) {
    const auto answer = api().get(path);
    EXPECT_EQ(answer.status, 404) << path;
    EXPECT_FALSE(answer.error().empty()) << path;
  }
  // The path exists but not for POST, and that too is answered with 404 rather than 405.
  EXPECT_EQ(api().post("/api/v1/status", OJson::object()).status, 404);
}

}  // namespace
}  // namespace orvanta::testing
