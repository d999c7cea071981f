// Companion: verified presets, the editor's selection, its own small API, and LAN access with
// password and rate limit (the LAN listener is bound to loopback here).
#include <sodium.h>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "api_fixture.h"
#include "raw_connection.h"

namespace orvanta::testing {
namespace {

using namespace std::chrono_literals;

// Makes the value of a Basic Authorization header: the base64 form of "user:password". The user
// may be empty, but the colon stays, since it marks where the password begins.
std::string basic_auth(const std::string& user, const std::string& password) {
  const std::string pair = user + ":" + password;
  // The length from libsodium counts the closing NUL. For "u:guess 0", 9 bytes, that is 12
  // characters and the NUL, 13 in all.
  std::string out(sodium_base64_ENCODED_LEN(pair.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(pair.data()), pair.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // Cuts off that NUL, which would otherwise be sent inside the header.
  out.resize(std::strlen(out.c_str()));
  return "Basic " + out;
}

// Starts the daemon with a LAN port chosen by the test, so the tests can talk to both listeners:
// api() for loopback, lan() for the LAN one. The LAN listener does not answer until a test enables
// it.
class CompanionApi : public DaemonTest {
 protected:
  // Replaces the base SetUp instead of calling it, so only one daemon is started, and with the
  // port already in its environment.
  void SetUp() override {
    lan_port_ = free_loopback_port();
    DaemonOptions options;
    options.extra_env["ORVANTA_COMPANION_LAN_PORT"] = std::to_string(lan_port_);
    options.extra_env["ORVANTA_COMPANION_LAN_BIND"] = "127.0.0.1";
    start_daemon(options);
  }
  // A new client for each call, with no password of its own: a test passes the Authorization
  // header with each request that should have one.
  HttpClient lan() const { return HttpClient(lan_port_); }
  int lan_port_ = 0;
};

TEST_F(CompanionApi, VerifiedPresetsFollowTheEngines) {
  // A second super source is needed to show that each one is matched against the presets by
  // itself.
  ASSERT_EQ(api().put("/api/v1/settings", OJson{{"mockSuperSourceCount", 2}}).status, 200);
  const std::string a = create_preset("A", full_screen_layout(3))["id"];
  const std::string b = create_preset("B", full_screen_layout(4))["id"];
  OJson status = api().get("/api/v1/companion/status").json();
  // Creating a preset does not make it verified; a super source has to show its layout first.
  EXPECT_EQ(status["verifiedPresetIds"], OJson::array());
  EXPECT_EQ(status["superSourceIds"], OJson::array({0, 1}));
  // The switcher itself, as the surface shows it: the simulated one is always there.
  EXPECT_EQ(status["switcher"]["mode"], "mock");
  EXPECT_EQ(status["switcher"]["connection"], "connected");
  EXPECT_EQ(api().get("/api/v1/status").json()["connection"], status["switcher"]["connection"]);

  // These recalls send the layouts themselves and no preset id, so a preset can be verified only
  // by comparing what is shown with what is stored.
  ASSERT_EQ(api().post("/api/v1/recalls", OJson{{"superSource", full_screen_layout(3)}, {"motion", uniform_motion(0)}}).status, 200);
  ASSERT_EQ(api().post("/api/v1/recalls", OJson{{"superSource", full_screen_layout(4)}, {"motion", uniform_motion(0)}, {"superSourceId", 1}}).status, 200);
  status = api().get("/api/v1/companion/status").json();
  // The plain list speaks for super source 0 alone: B is shown on 1 and appears only in the list
  // by super source.
  EXPECT_EQ(status["verifiedPresetIds"], OJson::array({a}));
  EXPECT_EQ(status["verifiedPresetIdsBySuperSource"]["0"], OJson::array({a}));
  EXPECT_EQ(status["verifiedPresetIdsBySuperSource"]["1"], OJson::array({b}));

  // A disabled box may differ in everything but being off; an enabled one may not.
  OJson nudged = full_screen_layout(3);
  // One changed coordinate in the first box is enough for preset A to stop matching.
  nudged["boxes"][0]["x"] = 1;
  ASSERT_EQ(api().post("/api/v1/recalls", OJson{{"superSource", nudged}, {"motion", uniform_motion(0)}}).status, 200);
  EXPECT_EQ(api().get("/api/v1/companion/status").json()["verifiedPresetIds"], OJson::array());
}

TEST_F(CompanionApi, EditorSelection) {
  EXPECT_EQ(api().get("/api/v1/companion/selection").json()["presetId"], nullptr);
  EXPECT_EQ(api().put("/api/v1/editor/selection", OJson{{"presetId", "abc"}}).status, 200);
  EXPECT_EQ(api().get("/api/v1/companion/selection").json()["presetId"], "abc");
  // An id that is not a string is refused, and the selection made before must survive the refusal.
  // Null is valid and clears it.
  EXPECT_EQ(api().put("/api/v1/editor/selection", OJson{{"presetId", 12}}).status, 400);
  EXPECT_EQ(api().get("/api/v1/companion/selection").json()["presetId"], "abc");
  EXPECT_EQ(api().put("/api/v1/editor/selection", OJson{{"presetId", nullptr}}).status, 200);
  EXPECT_EQ(api().get("/api/v1/companion/selection").json()["presetId"], nullptr);
}

TEST_F(CompanionApi, ListAndRecallStoredPresets) {
  const OJson a = create_preset("Alpha", full_screen_layout(2), uniform_motion(200));
  const auto list = api().get("/api/v1/companion/presets").json();
  // The comparison is exact, so an extra field in this list, such as the layout, would fail the
  // test.
  EXPECT_EQ(list, OJson::array({OJson{{"id", a["id"]}, {"name", "Alpha"}}}));
  const std::string path = "/api/v1/companion/presets/" + a["id"].get<std::string>() + "/recall";
  // The clock starts before the request, and the answer comes only when the recall has completed,
  // so the time between them cannot be shorter than the stored 200 ms motion.
  const auto started = std::chrono::steady_clock::now();
  const auto recalled = api().post(path, OJson::object());
  ASSERT_EQ(recalled.status, 200) << recalled.body;
  EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms) << "recalls with the stored motion";
  EXPECT_EQ(recalled.json()["result"], "completed");
  EXPECT_EQ(recalled.json()["presetId"], a["id"]);
  EXPECT_EQ(api().get("/api/v1/companion/status").json()["verifiedPresetIds"], OJson::array({a["id"]}));
  EXPECT_EQ(api().post("/api/v1/companion/presets/missing/recall", OJson::object()).status, 404);
  // This test sets up no second super source, so id 1 is refused with 400, although the preset
  // itself exists.
  EXPECT_EQ(api().post(path, OJson{{"superSourceId", 1}}).status, 400);
}

TEST_F(CompanionApi, LanSettingsNeedAGoodPassword) {
  EXPECT_EQ(api().get("/api/v1/companion/lan").json(), (OJson{{"enabled", false}, {"port", lan_port_}}));
  // Each body breaks one rule: no password at all, 5 characters, 129 characters, letters outside
  // ASCII, a number, and an "enabled" that is not a boolean. The accented one is 9 characters in
  // 11 bytes, so its length is not the reason: the 8 characters of "12345678" are accepted further
  // down.
  const std::vector<OJson> refused = {
      {{"enabled", true}},
      {{"enabled", true}, {"password", "short"}},
      {{"enabled", true}, {"password", std::string(129, 'x')}},
      {{"enabled", true}, {"password", "caf\xc3\xa9-caf\xc3\xa9"}},
      {{"enabled", true}, {"password", 12345678}},
      {{"enabled", "yes"}, {"password", "long enough"}},
  };
  for (const auto& body : refused) {
    const auto answer = api().put("/api/v1/companion/lan", body);
    EXPECT_EQ(answer.status, 400) << body.dump();
    EXPECT_FALSE(answer.error().empty());
  }
  // Six refusals must not have switched anything on, not even in part.
  EXPECT_EQ(api().get("/api/v1/companion/lan").json()["enabled"], false);
  // The client gives status 0 when it gets no HTTP answer, here because nothing listens on the
  // port.
  EXPECT_EQ(lan().get("/api/v1/companion/status").status, 0) << "no LAN listener while disabled";
}

TEST_F(CompanionApi, LanListenerChecksThePasswordFirst) {
  const std::string password = "stage-left 42";
  const auto enabled = api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", password}});
  ASSERT_EQ(enabled.status, 200) << enabled.body;
  // An exact comparison again: the answer must not carry the password back.
  EXPECT_EQ(enabled.json(), (OJson{{"enabled", true}, {"port", lan_port_}}));

  const auto anonymous = lan().get("/api/v1/companion/status");
  EXPECT_EQ(anonymous.status, 401);
  // This header is what makes a browser ask for a name and password.
  EXPECT_NE(anonymous.header("WWW-Authenticate").find("Basic"), std::string::npos);
  EXPECT_EQ(lan().get("/api/v1/companion/status", {{"Authorization", basic_auth("x", "wrong pass")}}).status, 401);
  EXPECT_EQ(lan().get("/api/v1/nothing-here", {{"Authorization", "Bearer nope"}}).status, 401)
      << "refused before routing, unknown paths included";

  // The user name is not checked: any name or none will do with the right password, and the
  // password may also come as a Bearer token.
  for (const auto& auth : {basic_auth("companion", password), basic_auth("", password), "Bearer " + password}) {
    const auto ok = lan().get("/api/v1/companion/status", {{"Authorization", auth}});
    EXPECT_EQ(ok.status, 200) << auth;
    EXPECT_TRUE(ok.json().contains("verifiedPresetIds"));
  }
  const std::map<std::string, std::string> auth{{"Authorization", "Bearer " + password}};
  EXPECT_EQ(lan().get("/api/v1/companion/presets", auth).status, 200);
  EXPECT_EQ(lan().get("/api/v1/companion/selection", auth).status, 200);
  // The password is right here, so 404 and not 401 shows that these paths exist on loopback only.
  // That includes the LAN settings, which cannot be changed from the LAN.
  for (const char* path : {"/api/v1/presets", "/api/v1/settings", "/api/v1/status", "/api/v1/companion/lan"}) {
    EXPECT_EQ(lan().get(path, auth).status, 404) << path << " is not served on the LAN";
  }

  // Stored only as an Argon2id hash, never written or logged in clear.
  std::ifstream in(daemon().settings_path());
  std::stringstream file;
  file << in.rdbuf();
  // Searches the whole settings file and not one field, so the password would be found wherever it
  // was written. The daemon's error output is searched in the same way below.
  EXPECT_EQ(file.str().find(password), std::string::npos);
  EXPECT_NE(file.str().find("$argon2id$"), std::string::npos);
  EXPECT_EQ(daemon().stderr_text().find(password), std::string::npos);

  // Still on after a restart, with the stored password; enabling again needs no new one.
  restart_daemon();
  EXPECT_EQ(lan().get("/api/v1/companion/status", auth).status, 200);
  // The same body is refused with 400 in the test above, where no password has been stored yet.
  EXPECT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", true}}).status, 200);

  const auto disabled = api().put("/api/v1/companion/lan", OJson{{"enabled", false}});
  ASSERT_EQ(disabled.status, 200) << disabled.body;
  EXPECT_EQ(disabled.json()["enabled"], false);
  // 0 and not 401: the listener itself is gone, so even the right password gets no answer.
  EXPECT_EQ(lan().get("/api/v1/companion/status", auth).status, 0);
}

TEST_F(CompanionApi, ANewLanPasswordKeepsTheConnectionsOpenAndChecksTheirNextRequest) {
  ASSERT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", "first-pass"}}).status, 200);
  // A control surface polling on one kept-alive connection, as Companion's module does.
  RawConnection surface(lan_port_);
  ASSERT_TRUE(surface.connected());
  // Sends on the one raw connection, where lan() would make a new client for each request and hide
  // a dropped connection. It uses EXPECT because a fatal gtest assertion cannot be used in a
  // lambda that returns a value.
  const auto poll = [&](const std::string& password) {
    EXPECT_TRUE(surface.send("GET /api/v1/companion/status HTTP/1.1\r\nHost: x\r\nAuthorization: " +
                             basic_auth("companion", password) + "\r\n\r\n"));
    return answer_status(surface.read_answer(std::chrono::seconds(10)));
  };
  ASSERT_EQ(poll("first-pass"), 200);
  ASSERT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", "second-pass"}}).status, 200);
  // The same connection is still answered: a reset here would be a failed poll on the surface.
  EXPECT_EQ(poll("first-pass"), 401) << "the old password no longer passes";
  EXPECT_EQ(poll("second-pass"), 200);
  // A limit of zero only looks at the state now. The 401 in between must not have closed the
  // connection either.
  EXPECT_FALSE(surface.closed_by_peer(std::chrono::milliseconds(0)));
}

TEST_F(CompanionApi, LanRecallNeedsTheRightPasswordToo) {
  const OJson a = create_preset("Alpha", full_screen_layout(5), uniform_motion(0));
  ASSERT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", "recall-pass"}}).status, 200);
  const std::string path = "/api/v1/companion/presets/" + a["id"].get<std::string>() + "/recall";
  EXPECT_EQ(lan().post(path, OJson::object()).status, 401);
  // The state is read over loopback to see that the refused recall moved nothing. as_reported
  // gives the layout's boxes in the form the state uses.
  EXPECT_NE(api().get("/api/v1/state").json()["superSources"][0]["boxes"], as_reported(full_screen_layout(5)["boxes"]));
  // A browser that once logged in sends the cached password with any page's form or text POST.
  for (const auto& [type, body] : std::vector<std::pair<std::string, std::string>>{
           {"text/plain", "{}"}, {"application/x-www-form-urlencoded", "a=1"}, {"", ""}}) {
    // The password is right in each of these, so the 415 can come only from the content type. The
    // empty type sends no Content-Type header at all.
    std::map<std::string, std::string> headers{{"Authorization", "Bearer recall-pass"}};
    if (!type.empty()) headers["Content-Type"] = type;
    const auto refused = lan().send("POST", path, body, headers);
    EXPECT_EQ(refused.status, 415) << "'" << type << "': " << refused.body;
  }
  EXPECT_NE(api().get("/api/v1/state").json()["superSources"][0]["boxes"], as_reported(full_screen_layout(5)["boxes"]));
  const auto ok = lan().post(path, OJson::object(), {{"Authorization", "Bearer recall-pass"}});
  ASSERT_EQ(ok.status, 200) << ok.body;
  // The same path and password work once the body is sent as JSON, which shows that the refusals
  // above were not about the preset.
  EXPECT_EQ(api().get("/api/v1/state").json()["superSources"][0]["boxes"], as_reported(full_screen_layout(5)["boxes"]));
}

TEST_F(CompanionApi, RunsASwitcherMacroOnBothListenersWithTheLanPassword) {
  const OJson a = create_preset("Alpha", full_screen_layout(5), uniform_motion(100));
  // Stores the preset as a macro under index 2, the slot run below. Indexes count from zero.
  ASSERT_EQ(api().post("/api/v1/presets/" + a["id"].get<std::string>() + "/macro", OJson{{"index", 2}}).status, 200);
  ASSERT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", "macro-pass"}}).status, 200);
  const OJson target = as_reported(full_screen_layout(5)["boxes"]);
  EXPECT_EQ(lan().post("/api/v1/companion/macros/2/run", OJson::object()).status, 401);
  EXPECT_EQ(lan().post("/api/v1/companion/macros/2/run", OJson::object(), {{"Authorization", "Bearer wrong-pass"}}).status, 401);
  EXPECT_NE(api().get("/api/v1/state").json()["superSources"][0]["boxes"], target) << "a refused run played nothing";

  const std::map<std::string, std::string> auth{{"Authorization", "Bearer macro-pass"}};
  const auto empty = lan().post("/api/v1/companion/macros/3/run", OJson::object(), auth);
  EXPECT_EQ(empty.status, 404) << empty.body;
  // The message counts slots from one, so index 3 is told as "slot 4".
  EXPECT_NE(empty.error().find("slot 4"), std::string::npos) << empty.error();
  const auto ran = lan().post("/api/v1/companion/macros/2/run", OJson::object(), auth);
  // 202 means the run was accepted, not that it is over, so the boxes have to be polled
  // afterwards.
  ASSERT_EQ(ran.status, 202) << ran.body;
  OJson seen;
  // Reads the state every 20 ms for up to 20 s and stops early on a match. After a timeout, seen
  // holds the last boxes read, which the check below then prints.
  for (const auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
    seen = api().get("/api/v1/state").json()["superSources"][0]["boxes"];
    if (seen == target) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(seen, target);
  EXPECT_EQ(api().post("/api/v1/companion/macros/2/run", OJson::object()).status, 202) << "the loopback listener serves it too";
}

TEST_F(CompanionApi, ADeeplyNestedLanRecallIsRefusedAndTheListenerKeepsAnswering) {
  const OJson a = create_preset("Alpha", full_screen_layout(5), uniform_motion(0));
  ASSERT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", "recall-pass"}}).status, 200);
  const std::map<std::string, std::string> headers{{"Authorization", "Bearer recall-pass"},
                                                   {"Content-Type", "application/json"}};
  // The brackets are balanced, 100000 each way, so the body is valid JSON and can be refused only
  // for its depth, which is far past the limit of 64.
  const std::string deep = "{\"superSourceId\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const auto refused = lan().send("POST", "/api/v1/companion/presets/" + a["id"].get<std::string>() + "/recall", deep, headers);
  EXPECT_EQ(refused.status, 400) << refused.body.substr(0, 200);
  EXPECT_EQ(refused.error(), "The request body nests deeper than 64 levels.");
  // A parser that recursed this deep could run out of stack and take the process down, so the
  // listener is asked once more and the daemon must still be running.
  EXPECT_EQ(lan().get("/api/v1/companion/status", {{"Authorization", "Bearer recall-pass"}}).status, 200);
  EXPECT_TRUE(daemon().running());
}

TEST_F(CompanionApi, TheLanKeepsItsOwnBodyLimitWhileLoopbackTakesAWholeLibrary) {
  ASSERT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", "recall-pass"}}).status, 200);
  // A body of 9 MB: past what other machines may send, within what the Editor may send on loopback.
  const std::string body = "{\"superSourceId\":0,\"note\":\"" + std::string(9u * 1024u * 1024u, 'n') + "\"}";
  // The filler alone is 9437184 bytes against the limit of 8388608. The preset "none" does not
  // exist, but the size is refused first, so the answer is 413 and not 404.
  const auto refused = lan().send("POST", "/api/v1/companion/presets/none/recall", body,
                                  {{"Authorization", "Bearer recall-pass"}, {"Content-Type", "application/json"}});
  EXPECT_EQ(refused.status, 413);
  EXPECT_EQ(refused.error(), "The request is too large: a request body may hold at most 8 MB.");
  const auto read = api().send("POST", "/api/v1/companion/presets/none/recall", body, {{"Content-Type", "application/json"}});
  // On loopback the same body is read in full and the request gets as far as looking up the
  // preset, hence 404.
  EXPECT_EQ(read.status, 404) << read.body.substr(0, 200);
}

TEST_F(CompanionApi, RepeatedFailuresAreRateLimited) {
  ASSERT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", "right password"}}).status, 200);
  int refused = 0;
  HttpAnswer limited;
  // Wrong passwords one after another, each a different one. The loop stops at the first 429, so
  // refused counts the 401 answers before it, and twelve tries leave room for the ten allowed
  // below.
  for (int i = 0; i < 12; ++i) {
    limited = lan().get("/api/v1/companion/status", {{"Authorization", basic_auth("u", "guess " + std::to_string(i))}});
    if (limited.status == 429) break;
    EXPECT_EQ(limited.status, 401);
    ++refused;
  }
  ASSERT_EQ(limited.status, 429) << "no limit after " << refused << " failures";
  EXPECT_LE(refused, 10);
  // Throws, and so fails the test, if the header is missing or does not start with a number.
  const int retry = std::stoi(limited.header("Retry-After"));
  // A wait of 0 would tell the client to try again at once, while it is still locked out.
  EXPECT_GE(retry, 1);
  EXPECT_FALSE(limited.error().empty());
  // Locked out: even the right password waits.
  EXPECT_EQ(lan().get("/api/v1/companion/status", {{"Authorization", basic_auth("u", "right password")}}).status, 429);
  // The loopback API is not affected.
  EXPECT_EQ(api().get("/api/v1/companion/status").status, 200);
}

TEST_F(CompanionApi, AParallelBurstOfWrongPasswordsGetsAtMostFiveChecked) {
  ASSERT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", "right password"}}).status, 200);
  std::mutex mutex;
  std::map<int, int> statuses;  // 0: refused when connecting
  std::vector<std::thread> burst;
  for (int i = 0; i < 200; ++i) {
    // Takes i by value, because the loop changes it while the threads run. The rest is shared by
    // reference, which holds because all threads are joined before these variables go away.
    burst.emplace_back([&, i] {
      HttpClient client(lan_port_);
      client.set_timeout_seconds(12);
      const auto answer = client.get("/api/v1/companion/status", {{"Authorization", basic_auth("u", "guess " + std::to_string(i))}});
      // Locked only after the answer is in, to guard the map. Taken earlier, it would send the
      // requests one by one and there would be no burst.
      std::lock_guard lock(mutex);
      ++statuses[answer.status];
    });
  }
  for (auto& t : burst) t.join();
  EXPECT_GE(statuses[401], 1);
  EXPECT_LE(statuses[401], 5) << "more wrong passwords were checked than the limit allows";
  // Accounts for each of the 200 requests, so an answer with another status, such as 200 or 500,
  // would make the sum fall short.
  EXPECT_EQ(statuses[401] + statuses[429] + statuses[0], 200);
  EXPECT_GE(statuses[429], 1);
  // The burst has to end in the same lockout as failures in sequence, which holds for the right
  // password too.
  EXPECT_EQ(lan().get("/api/v1/companion/status", {{"Authorization", basic_auth("u", "right password")}}).status, 429);
}

// A control surface may send several requests at once. Their password checks go one at a time; the
// ones waiting their turn are put off without a worker and then answered, none refused or locked out.
TEST_F(CompanionApi, ParallelRequestsWithTheRightPasswordAreAllAnswered) {
  ASSERT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", "right password"}}).status, 200);
  std::mutex mutex;
  std::map<int, int> statuses;
  std::vector<std::thread> surface;
  for (int i = 0; i < 12; ++i) {
    surface.emplace_back([&] {
      HttpClient client(lan_port_);
      client.set_timeout_seconds(12);
      const auto answer = client.get("/api/v1/companion/status", {{"Authorization", basic_auth("u", "right password")}});
      std::lock_guard lock(mutex);
      ++statuses[answer.status];
    });
  }
  for (auto& t : surface) t.join();
  // Compares the whole map: a single 401, 429 or lost connection would add a key and lower the 12.
  EXPECT_EQ(statuses, (std::map<int, int>{{200, 12}}));
  EXPECT_EQ(lan().get("/api/v1/companion/status", {{"Authorization", basic_auth("u", "right password")}}).status, 200);
}

TEST_F(CompanionApi, APortInUseIsReportedNotFatal) {
  // A second daemon whose own API port serves as the port already taken.
  DaemonProcess squatter;
  ASSERT_TRUE(squatter.start());
  daemon().write_stdin("shutdown\n");
  ASSERT_TRUE(daemon().wait_exit(3s));
  // Copied while daemon_ still holds the old process, since daemon() cannot be used once it is
  // moved from. The new daemon thus differs from the old one only in its LAN port.
  DaemonOptions options = daemon().options();
  options.extra_env["ORVANTA_COMPANION_LAN_PORT"] = std::to_string(squatter.port());
  // start_daemon puts a new object into daemon_, which would destroy the old one. Moved here, it
  // lives until the test ends.
  const auto previous = std::move(daemon_);
  start_daemon(options);
  const auto answer = api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", "12345678"}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  // The choice is kept although the port could not be opened: the request succeeds, "enabled" is
  // true, and the error naming the port comes beside it.
  EXPECT_TRUE(answer.json()["enabled"]);
  ASSERT_TRUE(answer.json().contains("error"));
  EXPECT_NE(answer.json()["error"].get<std::string>().find(std::to_string(squatter.port())), std::string::npos);
  // The error is part of the state and not just of that one answer, so a later read shows it as
  // well.
  EXPECT_TRUE(api().get("/api/v1/companion/lan").json().contains("error"));
  EXPECT_EQ(api().get("/api/v1/status").status, 200);
  // Switching LAN access off clears the error, as there is no longer a port to open.
  EXPECT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", false}}).json().contains("error"), false);
}

}  // namespace
}  // namespace orvanta::testing
