// The library's size bound and what a start sets aside, over HTTP: a library of 5000 ordinary presets
// is stored, kept across a restart and given back whole; one past the bound is refused with its
// sentence and nothing stored; a record a start cannot read is set aside alone and reported.
#include <filesystem>
#include <fstream>

#include "api_fixture.h"
#include "file_text.h"

namespace orvanta::testing {
namespace {

using LibraryBoundApi = DaemonTest;

constexpr std::size_t kLibraryBound = 48u * 1024u * 1024u;

OJson ordinary_library(int count) {
  OJson presets = OJson::array();
  for (int i = 0; i < count; ++i) presets.push_back(ordinary_record(i));
  return presets;
}

TEST_F(LibraryBoundApi, FiveThousandOrdinaryPresetsAreStoredKeptAndGivenBackWhole) {
  const OJson presets = ordinary_library(5000);
  api().set_timeout_seconds(60);
  const auto stored = api().put("/api/v1/presets", OJson{{"presets", presets}});
  ASSERT_EQ(stored.status, 200) << stored.body.substr(0, 300);
  EXPECT_EQ(stored.json(), presets);
  const auto file_bytes = std::filesystem::file_size(daemon().data_dir() / "presets.json");
  // About 17 MB as sent and 36 MB stored: the bound leaves room for a third as many again.
  EXPECT_LT(file_bytes, kLibraryBound * 4 / 5);

  restart_daemon();
  api().set_timeout_seconds(60);
  EXPECT_EQ(api().get("/api/v1/presets").json().size(), 5000u);
  // What a saved show gives back: every record as read one by one, all in one replacement.
  OJson read_back = OJson::array();
  for (const auto& summary : api().get("/api/v1/presets").json()) {
    read_back.push_back(api().get("/api/v1/presets/" + summary["id"].get<std::string>()).json());
  }
  EXPECT_EQ(read_back, presets);
  const auto again = api().put("/api/v1/presets", OJson{{"presets", read_back}});
  ASSERT_EQ(again.status, 200) << again.body.substr(0, 300);
  EXPECT_EQ(again.json(), presets);
}

TEST_F(LibraryBoundApi, ALibraryPastTheBoundIsRefusedWithItsSentenceAndNothingIsStored) {
  const OJson kept = ordinary_library(3);
  ASSERT_EQ(api().put("/api/v1/presets", OJson{{"presets", kept}}).status, 200);
  const auto file = daemon().data_dir() / "presets.json";
  const std::string before = slurp(file);

  // Within the body limit as sent, past the bound once stored with its indentation.
  OJson big = ordinary_record(7);
  big["id"] = "big";
  big["note"] = OJson::array();
  for (int i = 0; i < 6'000'000; ++i) big["note"].push_back(i % 10);
  const std::string body = OJson{{"presets", OJson::array({big})}}.dump();
  ASSERT_LT(body.size(), kLibraryBound);

  struct Case {
    const char* method;
    std::string path;
    std::string body;
  };
  OJson posted{{"name", "Big"}, {"superSource", big["superSource"]}, {"note", big["note"]}};
  const Case cases[] = {
      {"PUT", "/api/v1/presets", body},
      {"POST", "/api/v1/presets", posted.dump()},
      {"PUT", "/api/v1/presets/" + kept[1]["id"].get<std::string>(), posted.dump()},
  };
  api().set_timeout_seconds(60);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const auto answer = api().send(c.method, c.path, c.body, {{"Content-Type", "application/json"}});
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(answer.error().rfind("The preset library would take ", 0), 0u) << answer.error();
    EXPECT_NE(answer.error().find(" MB, more than its limit of 48 MB, so nothing was stored."), std::string::npos)
        << answer.error();
    EXPECT_EQ(slurp(file), before);
    EXPECT_EQ(api().get("/api/v1/presets").json().size(), 3u);
  }
}

TEST_F(LibraryBoundApi, ARecordAStartCannotReadIsSetAsideAloneAndReported) {
  EXPECT_EQ(api().get("/api/v1/presets-set-aside").json(), (OJson{{"setAside", nullptr}}));

  OJson presets = ordinary_library(3);
  presets[1].erase("superSource");
  daemon().write_stdin("shutdown\n");
  ASSERT_TRUE(daemon().wait_exit(std::chrono::seconds(3)));
  std::ofstream(daemon().data_dir() / "presets.json", std::ios::trunc)
      << OJson{{"schemaVersion", 1}, {"presets", presets}}.dump(2);
  ASSERT_TRUE(daemon().start()) << daemon().stderr_text();
  HttpClient fresh(daemon().port());

  const auto listed = fresh.get("/api/v1/presets").json();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], presets[0]["id"]);
  EXPECT_EQ(listed[1]["id"], presets[2]["id"]);

  const auto told = fresh.get("/api/v1/presets-set-aside").json()["setAside"];
  ASSERT_TRUE(told.is_object()) << told.dump();
  EXPECT_EQ(told["presets"], 1);
  EXPECT_EQ(told["reason"], "Preset 2 A preset needs a layout (superSource).");
  const std::filesystem::path aside = told["path"].get<std::string>();
  EXPECT_EQ(aside.parent_path(), daemon().data_dir());
  EXPECT_EQ(aside.filename().string().rfind("presets.json.unreadable-", 0), 0u) << aside;
  EXPECT_EQ(OJson::parse(slurp(aside))["presets"], OJson::array({presets[1]}));
  EXPECT_NE(daemon().stderr_text().find("Could not read 1 preset of"), std::string::npos) << daemon().stderr_text();

  // A file that holds no library at all is still set aside whole, and told as such.
  daemon().write_stdin("shutdown\n");
  ASSERT_TRUE(daemon().wait_exit(std::chrono::seconds(3)));
  std::ofstream(daemon().data_dir() / "presets.json", std::ios::trunc) << "{\"presets\": [ {\"id\": ";
  ASSERT_TRUE(daemon().start()) << daemon().stderr_text();
  const auto whole = HttpClient(daemon().port()).get("/api/v1/presets-set-aside").json()["setAside"];
  EXPECT_EQ(whole["presets"], nullptr);
  EXPECT_EQ(whole["reason"], "it is not valid JSON");
  EXPECT_EQ(slurp(whole["path"].get<std::string>()), "{\"presets\": [ {\"id\": ");
}

}  // namespace
}  // namespace orvanta::testing
