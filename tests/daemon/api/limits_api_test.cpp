// What the service refuses from careless or hostile clients: bodies nesting too deep, bodies and
// heads too large or badly framed, preset names too long, motion names it does not know. Each refusal is a 4xx with the error sentence, nothing is
// stored, and the service keeps answering.
#include <fstream>
#include <functional>
#include <sstream>

#include "api_fixture.h"
#include "file_text.h"
#include "raw_connection.h"

namespace orvanta::testing {
namespace {

using namespace std::chrono_literals;
// Sends the running daemon requests at and past its limits, then checks the status, the error
// sentence and what is left in the library. Ordinary requests go through api(), while heads and
// chunks that have to be framed by hand go through RawConnection. Records that a request could not
// bring in are written by rewrite_stored_presets, which stops the daemon, edits its file and
// starts it again. That step replaces api_, so a reference to the earlier client must not be kept
// across it. The tests on motion names share one table of bad names and expected sentences.
class LimitsApi : public DaemonTest {
 protected:
  // `edit` gets the presets array alone, not the whole file, and may change it in place or assign
  // a new one. The return type has to stay void, because gtest's ASSERT macros need that in a
  // helper.
  void rewrite_stored_presets(const std::function<void(OJson&)>& edit);
};

// The limit on request bodies (49 MB: the library's bound of 48 MB and room around it) and on
// request heads (16 KB).
constexpr std::size_t kBodyLimit = 49u * 1024u * 1024u;
constexpr std::size_t kHeadLimit = 16u * 1024u;

// A depth of 3 gives \"[[[]]]\". Building it as text keeps the test from having to hold or free a
// deeply nested JSON value of its own.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A preset body whose extra member `note` makes the whole body nest `depth` levels.
std::string preset_nesting(std::size_t depth) {
  OJson body{{"name", "Deep"}, {"superSource", full_screen_layout(1)}};
  std::string text = body.dump();
  // Takes off the closing brace so that one more member can be appended as text; the brace is put
  // back at the end.
  text.pop_back();
  // The body's own object is the first level, so a depth of 64 takes 63 arrays. `depth` must be at
  // least 1, as 0 would wrap round to a huge count, and the note must nest deeper than the layout
  // for the figure to hold.
  return text + ",\"note\":" + nested_arrays(depth - 1) + "}";
}

const std::map<std::string, std::string> kJson{{"Content-Type", "application/json"}};

TEST_F(LimitsApi, NestingIsRefusedPastSixtyFourLevels) {
  // Both sides of the edge are tried: 64 levels are stored, 65 are refused. The one preset counted
  // at the end is the one from this request.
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
  // The deep value sits inside a member in the first three cases and is the whole body in the last
  // two. The same sentence is expected for all of them, so depth has to be judged before a route
  // looks at its fields.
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
    // Asked after each case, so that a daemon brought down by one body is blamed on that route and
    // not on the next.
    ASSERT_EQ(api().get("/api/v1/status").status, 200) << "the service ended after " << c.path;
  }
  EXPECT_TRUE(api().get("/api/v1/presets").json().empty());
  EXPECT_TRUE(daemon().running());
}

// `extra` holds whole header lines, each with its own CRLF, or nothing. The last CRLF added here
// is the empty line that ends the head, so a caller appends the body directly.
std::string post_head(const std::string& path, const std::string& extra) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + extra + "\r\n";
}

TEST_F(LimitsApi, ABodyOverTheLimitIsRefusedFromItsHead) {
  // Only the head is sent: the answer comes before any of the body, so none of it was read.
  RawConnection announced(daemon().port());
  ASSERT_TRUE(announced.send(post_head("/api/v1/presets", "Content-Length: " + std::to_string(200u * 1024u * 1024u) + "\r\n")));
  const auto answer = announced.read_answer(5s);
  EXPECT_EQ(answer_status(answer), 413) << answer;
  // With these arguments parse() gives back a discarded value instead of throwing, so an answer
  // that is no JSON fails the comparison and does not break off the test.
  EXPECT_EQ(OJson::parse(answer_body(answer), nullptr, false),
            (OJson{{"error", "The request is too large: a request body may hold at most 49 MB."}}));
  // The announced body was never sent, so the connection cannot go on to a next request and has to
  // be closed.
  EXPECT_TRUE(announced.closed_by_peer(5s));

  // A chunked body says no length: it is cut where it passes the limit.
  RawConnection chunked(daemon().port());
  ASSERT_TRUE(chunked.send(post_head("/api/v1/presets", "Transfer-Encoding: chunked\r\n")));
  const std::string chunk(1024 * 1024, ' ');
  std::string answer_to_chunks;
  // 49 chunks of 1 MB reach the limit exactly, and the loop allows 53, enough to pass it. It ends
  // early once an answer has come.
  for (std::size_t i = 0; i < kBodyLimit / chunk.size() + 4 && answer_to_chunks.empty(); ++i) {
    // The size line is hexadecimal: 100000 is 1048576, the length of `chunk`, and the two must
    // change together. A failed send is no failure of the test, since the daemon may already have
    // answered and closed.
    if (!chunked.send("100000\r\n" + chunk + "\r\n")) break;
    answer_to_chunks = chunked.read_answer(50ms);
  }
  // The short reads in the loop only poll; this longer one catches an answer that came after the
  // last chunk or a broken send.
  if (answer_to_chunks.empty()) answer_to_chunks = chunked.read_answer(5s);
  EXPECT_EQ(answer_status(answer_to_chunks), 413) << answer_to_chunks;

  // A whole body just over the limit, sent at once by an ordinary client, gets the same answer.
  const std::string name(kBodyLimit, 'n');
  const auto whole = api().send("POST", "/api/v1/presets", "{\"name\":\"" + name + "\",\"superSource\":{}}", kJson);
  EXPECT_EQ(whole.status, 413);
  EXPECT_EQ(whole.error(), "The request is too large: a request body may hold at most 49 MB.");

  EXPECT_TRUE(api().get("/api/v1/presets").json().empty());
  EXPECT_EQ(api().get("/api/v1/status").status, 200);
}

TEST_F(LimitsApi, AMalformedChunkedBodyIsAnswered400) {
  const std::string body = OJson{{"name", "Chunked"}, {"superSource", full_screen_layout(1)}}.dump();
  struct Case {
    const char* name;
    std::string chunks;
  };
  // Each case breaks one rule of the framing. A size of 3 is followed by far more than three bytes
  // before the CRLF, and in the last case the five bytes of data do match their size, which leaves
  // the nameless extension as the only error.
  const Case cases[] = {
      {"size not hexadecimal", "zz\r\n" + body + "\r\n0\r\n\r\n"},
      {"size larger than any body", "fffffffffffffffffff\r\n" + body + "\r\n0\r\n\r\n"},
      {"data longer than its size", "3\r\n" + body + "\r\n0\r\n\r\n"},
      {"bad extension", "5;=\r\n{\"a\":\r\n0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    RawConnection connection(daemon().port());
    ASSERT_TRUE(connection.send(post_head("/api/v1/presets", "Transfer-Encoding: chunked\r\n") + c.chunks)) << c.name;
    const auto answer = connection.read_answer(5s);
    EXPECT_EQ(answer_status(answer), 400) << c.name << ": " << answer;
    EXPECT_EQ(OJson::parse(answer_body(answer), nullptr, false), (OJson{{"error", "The request could not be read as HTTP."}}))
        << c.name << ": " << answer;
    EXPECT_TRUE(connection.closed_by_peer(5s)) << c.name;
  }
  EXPECT_TRUE(api().get("/api/v1/presets").json().empty());

  // The same body in well-formed chunks is stored.
  RawConnection good(daemon().port());
  // Two chunks rather than one, so the body is stored only if the pieces are joined again without
  // their size lines.
  const std::string half = body.substr(0, body.size() / 2);
  const std::string rest = body.substr(body.size() / 2);
  const auto hex = [](std::size_t n) {
    std::ostringstream out;
    out << std::hex << n;
    return out.str();
  };
  ASSERT_TRUE(good.send(post_head("/api/v1/presets", "Transfer-Encoding: chunked\r\n") + hex(half.size()) + "\r\n" + half +
                        "\r\n" + hex(rest.size()) + "\r\n" + rest + "\r\n0\r\n\r\n"));
  const auto stored = good.read_answer(5s);
  EXPECT_EQ(answer_status(stored), 201) << stored;
  EXPECT_EQ(api().get("/api/v1/presets").json().size(), 1u);
}

TEST_F(LimitsApi, AWholeLibraryOfFiveHundredPresetsFitsInOneRequest) {
  // Stored once to get a record as the service itself writes it. The replacement below leaves this
  // one out, so the count at the end is 500, not 501.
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
  // The filler's value alone is 16384 bytes, so the head is over the limit whatever the other
  // lines add.
  const std::string big_header = "X-Filler: " + std::string(kHeadLimit, 'x') + "\r\n";
  ASSERT_TRUE(c.send(post_head("/api/v1/presets", big_header + "Content-Length: 2\r\n")));
  const auto answer = c.read_answer(5s);
  EXPECT_EQ(answer_status(answer), 431) << answer;
  EXPECT_EQ(OJson::parse(answer_body(answer), nullptr, false),
            (OJson{{"error", "The request's headers are too large: they may hold at most 16 KB."}}));
  EXPECT_TRUE(api().get("/api/v1/presets").json().empty());

  // A head just within the limit is served as usual.
  RawConnection within(daemon().port());
  // The filler is 16184 bytes, which leaves 200 for the request line, the Host line and the line
  // ends; they need fewer.
  ASSERT_TRUE(within.send("GET /api/v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: " + std::string(kHeadLimit - 200, 'x') +
                          "\r\n\r\n"));
  EXPECT_EQ(answer_status(within.read_answer(5s)), 200);
}

TEST_F(LimitsApi, RefusalsWhileReadingCarryCorsForTheEditor) {
  RawConnection c(daemon().port());
  // This refusal is due from the head alone, before the body a route would need. The header must
  // be there even so, because a browser page cannot read a cross-origin answer without it.
  ASSERT_TRUE(c.send(post_head("/api/v1/presets", "Origin: orvanta://app\r\nContent-Length: 999999999\r\n")));
  const auto answer = c.read_answer(5s);
  EXPECT_EQ(answer_status(answer), 413) << answer;
  EXPECT_NE(answer.find("Access-Control-Allow-Origin: orvanta://app\r\n"), std::string::npos) << answer;
}

TEST_F(LimitsApi, PresetNamesAreCappedAtTwoHundredCharactersOnEveryRoute) {
  const std::string longest(200, 'n');
  // 200 characters of two bytes each are still 200 characters.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "\xc3\xa9";
  const OJson created = create_preset(longest, full_screen_layout(1));
  create_preset(accented, full_screen_layout(2));
  const std::string id = created["id"];
  // Whole-library replacement takes full records with their ids, so a stored one is read back and
  // given a new id.
  OJson library_record = api().get("/api/v1/presets/" + id).json();
  library_record["id"] = "from-a-show";

  const auto before = api().get("/api/v1/presets").body;
  const std::string too_long(201, 'n');
  struct Case {
    const char* route;
    std::string method, path, error;
    OJson body;
  };
  // Differs from the good record only in its id and its name of 201 characters. It goes second in
  // the library, which is why the expected sentence says \"Preset 2\": the count starts at 1.
  OJson long_record = library_record;
  long_record["id"] = "long";
  long_record["name"] = too_long;
  const Case cases[] = {
      {"create", "POST", "/api/v1/presets", "Preset name is too long",
       OJson{{"name", too_long}, {"superSource", full_screen_layout(1)}}},
      {"update", "PUT", "/api/v1/presets/" + id, "Preset name is too long",
       OJson{{"name", too_long}, {"superSource", full_screen_layout(1)}}},
      {"capture", "POST", "/api/v1/presets/capture", "Preset name is too long", OJson{{"name", too_long}}},
      {"whole library", "PUT", "/api/v1/presets", "Preset 2: Preset name is too long",
       OJson{{"presets", OJson::array({library_record, long_record})}}},
  };
  for (const auto& c : cases) {
    const auto answer = api().send(c.method, c.path, c.body.dump(), kJson);
    EXPECT_EQ(answer.status, 400) << c.route << ": " << answer.body;
    EXPECT_EQ(answer.error(), c.error) << c.route;
  }
  // Comparing the whole text, not just the count, also catches a changed record or a library
  // replaced halfway.
  EXPECT_EQ(api().get("/api/v1/presets").body, before);

  // The longest name passes whole-library replacement too.
  const auto replaced = api().put("/api/v1/presets", OJson{{"presets", OJson::array({library_record})}});
  ASSERT_EQ(replaced.status, 200) << replaced.body;
  EXPECT_EQ(api().get("/api/v1/presets/from-a-show").json()["name"], longest);
}

// The presets file as the service wrote it, changed while the service is stopped and then read by
// it starting again: a library saved before today's rules, as it lies on disk.
void LimitsApi::rewrite_stored_presets(const std::function<void(OJson&)>& edit) {
  daemon().write_stdin("shutdown\n");
  // The file is touched only after the process has ended, so the daemon cannot write it at the
  // same time.
  ASSERT_TRUE(daemon().wait_exit(3s)) << "did not stop";
  const auto file = daemon().data_dir() / "presets.json";
  OJson stored = OJson::parse(slurp(file));
  edit(stored["presets"]);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the daemon starts and reads it.
  std::ofstream(file, std::ios::trunc) << stored.dump(2);
  ASSERT_TRUE(daemon().start()) << daemon().stderr_text();
  // The new process may listen on another port, so the client is made again from the current one.
  api_ = std::make_unique<HttpClient>(daemon().port());
}

TEST_F(LimitsApi, StoredLibrariesWithLongerNamesStillLoad) {
  const std::string id = create_preset("Old", full_screen_layout(1))["id"];
  // A request with this name would be refused, 500 characters against 200, but loading does not
  // apply that limit.
  rewrite_stored_presets([](OJson& presets) { presets[0]["name"] = std::string(500, 'o'); });
  const auto list = api().get("/api/v1/presets").json();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], std::string(500, 'o'));
  EXPECT_EQ(api().get("/api/v1/presets/" + id).json()["name"], std::string(500, 'o'));
}

// A motion whose box 1 carries `name` as `member`.
OJson motion_naming(const char* member, const std::string& name) {
  OJson motion = uniform_motion(100);
  // Index 1 is the second box, which the refusals call \"Motion box entry 2\".
  motion["boxes"][1][member] = name;
  return motion;
}

// These lists are compared word for word as the end of a refusal, so their order and punctuation
// count as well as the names.
const std::string kEasingNames =
    "\"ease-in-out-quadratic\", \"ease-in-out-cubic\", \"ease-in-out-quartic\", \"ease-in-out-quintic\" or \"linear\".";
const std::string kBehaviorNames =
    "\"top-left\", \"top-centre\", \"top-right\", \"bottom-left\", \"bottom-centre\", \"bottom-right\", "
    "\"left-centre\", \"right-centre\", \"left\", \"right\", \"top\", \"bottom\", \"nearest-edge\", "
    "\"nearest-corner\" or \"nearest-centre\".";

struct UnknownName {
  const char* member;
  const char* name;
  std::string sentence;  // as a single preset or a recall is refused with it
};

const std::vector<UnknownName>& unknown_names() {
  // \"Top left\" differs from the accepted \"top-left\" only in its capital and its space, so it
  // shows that names must match exactly.
  static const std::vector<UnknownName> names = {
      {"easing", "ease-out-bounce", "Motion box entry 2: \"easing\" must be " + kEasingNames},
      {"sourceTransition", "dissolve",
       "Motion box entry 2: \"sourceTransition\" must be \"cut-midpoint\" or \"hide-cut\"."},
      {"entryBehavior", "Top left", "Motion box entry 2: \"entryBehavior\" must be " + kBehaviorNames},
      {"exitBehavior", "sideways", "Motion box entry 2: \"exitBehavior\" must be " + kBehaviorNames},
  };
  return names;
}

TEST_F(LimitsApi, UnknownMotionNamesAreRefusedWhereAPresetIsMadeOrPlayedButAShowOpensWithThem) {
  const OJson kept = create_preset("Kept", full_screen_layout(1), uniform_motion(100));
  const std::string id = kept["id"];
  for (const auto& n : unknown_names()) {
    SCOPED_TRACE(std::string(n.member) + " " + n.name);
    const OJson motion = motion_naming(n.member, n.name);
    const OJson preset_body{{"name", "Bad"}, {"superSource", full_screen_layout(2)}, {"motion", motion}};
    const OJson recall_body{{"presetId", id}, {"live", false}, {"superSource", full_screen_layout(2)}, {"motion", motion}, {"superSourceId", 0}};
    // Taken anew in each round, because the round before has replaced the library.
    const auto library_before = api().get("/api/v1/presets").body;
    const auto state_before = api().get("/api/v1/state").body;
    struct Route {
      const char* name;
      std::string method, path;
      OJson body;
    };
    const Route refusing[] = {
        {"create", "POST", "/api/v1/presets", preset_body},
        {"update", "PUT", "/api/v1/presets/" + id, preset_body},
        {"recall", "POST", "/api/v1/recalls", recall_body},
    };
    for (const auto& r : refusing) {
      const auto answer = api().send(r.method, r.path, r.body.dump(), kJson);
      EXPECT_EQ(answer.status, 400) << r.name << ": " << answer.body;
      EXPECT_EQ(answer.error(), n.sentence) << r.name;
    }
    EXPECT_EQ(api().get("/api/v1/presets").body, library_before);
    EXPECT_EQ(api().get("/api/v1/state").body, state_before) << "a refused recall moves nothing";

    // Opening a show puts its library in place as its file holds it.
    OJson opened = kept;
    opened["id"] = "opened";
    opened["motion"] = motion;
    // `kept` stays in the library because the next round updates and recalls by its id; \"opened\"
    // is replaced each time.
    const auto replaced = api().put("/api/v1/presets", OJson{{"presets", OJson::array({kept, opened})}});
    ASSERT_EQ(replaced.status, 200) << replaced.body;
    EXPECT_EQ(api().get("/api/v1/presets/opened").json()["motion"], motion) << "stored as sent";

    // Renaming sends the stored motion back as it is, and is not refused for what the show brought.
    const OJson rename{{"name", "Renamed"}, {"superSource", opened["superSource"]}, {"motion", motion}};
    const auto renamed = api().put("/api/v1/presets/opened", rename);
    ASSERT_EQ(renamed.status, 200) << renamed.body;
    EXPECT_EQ(renamed.json()["name"], "Renamed");
    EXPECT_EQ(renamed.json()["motion"], motion);
    // A motion of its own, naming the same, is still refused there.
    OJson changed = motion;
    // 200 in place of 100 makes this differ from the stored motion while the unknown name stays.
    // What is let through is therefore an unchanged motion, not the name as such.
    changed["masterDurationMs"] = 200;
    const auto refused = api().put("/api/v1/presets/opened", OJson{{"name", "x"}, {"superSource", opened["superSource"]}, {"motion", changed}});
    EXPECT_EQ(refused.status, 400) << refused.body;
    EXPECT_EQ(refused.error(), n.sentence);
  }
}

TEST_F(LimitsApi, AStoredLibraryWithUnknownMotionNamesLoadsAndPlays) {
  create_preset("Plain", full_screen_layout(1), uniform_motion(100));
  rewrite_stored_presets([](OJson& presets) {
    // Copied before the array is emptied, since `presets` refers to the stored data itself.
    const OJson model = presets[0];
    presets = OJson::array();
    for (const auto& n : unknown_names()) {
      OJson record = model;
      record["id"] = std::string("stored-") + n.member;
      record["name"] = n.name;
      // The size grows with each record, so the four get layouts 2 to 5. As they differ, the
      // source seen after a recall tells which preset was played.
      record["superSource"] = full_screen_layout(static_cast<int>(presets.size()) + 2);
      record["motion"] = motion_naming(n.member, n.name);
      presets.push_back(record);
    }
  });
  const auto list = api().get("/api/v1/presets").json();
  ASSERT_EQ(list.size(), unknown_names().size()) << daemon().stderr_text();
  for (const auto& n : unknown_names()) {
    const std::string id = std::string("stored-") + n.member;
    SCOPED_TRACE(id);
    EXPECT_EQ(api().get("/api/v1/presets/" + id).json()["motion"], motion_naming(n.member, n.name));
    // Companion plays a stored preset with its stored motion, an unknown name as its default.
    const auto recalled = api().post("/api/v1/companion/presets/" + id + "/recall", OJson::object());
    ASSERT_EQ(recalled.status, 200) << recalled.body;
    EXPECT_EQ(recalled.json()["result"], "completed");
    const OJson stored_layout = api().get("/api/v1/presets/" + id).json()["superSource"]["boxes"][0];
    // The result alone would not show that anything moved, so the first box in the state is
    // compared with the stored layout.
    EXPECT_EQ(api().get("/api/v1/state").json()["superSources"][0]["boxes"][0]["source"], stored_layout["source"]);
  }
}

}  // namespace
}  // namespace orvanta::testing
