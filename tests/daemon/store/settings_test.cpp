/*
 * Checks the service settings from request body to disk. A body is applied on top of existing
 * settings and either gives a full new set or an error naming the rule it broke. The store then
 * has to return the same settings after a reload and fall back to the defaults when its file
 * breaks those rules.
 */
#include "store/service_settings.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace orvanta::daemon {
namespace {

TEST(ServiceSettings, BodyRules) {
  struct Case {
    // On a refusal, words must appear somewhere in the error; for an accepted body it is not
    // looked at.
    Json body;
    bool ok;
    const char* words;
  };
  const Case cases[] = {
      {Json{{"frameRateHz", 60}}, true, ""},
      {Json{{"frameRateHz", 1}}, true, ""},
      {Json{{"frameRateHz", 24.0}}, true, ""},
      {Json{{"frameRateHz", 0}}, false, "frameRateHz"},
      {Json{{"frameRateHz", 61}}, false, "1 to 60"},
      {Json{{"frameRateHz", 29.97}}, false, "whole number"},
      {Json{{"frameRateHz", "30"}}, false, "frameRateHz"},
      {Json{{"atemHost", "192.168.10.240"}}, true, ""},
      {Json{{"atemHost", ""}}, true, ""},
      {Json{{"atemHost", nullptr}}, true, ""},
      {Json{{"atemHost", "atem.local"}}, false, "not an IPv4 address"},
      {Json{{"atemHost", "192.168.10"}}, false, "IPv4"},
      {Json{{"atemHost", "1.2.3.4; rm -rf /"}}, false, "IPv4"},
      {Json{{"atemHost", 5}}, false, "text"},
      {Json{{"mockSuperSourceCount", 2}}, true, ""},
      {Json{{"mockSuperSourceCount", 3}}, false, "1 or 2"},
      {Json{{"mockSuperSourceCount", 0}}, false, "1 or 2"},
      {Json::array(), false, "object"},
  };
  for (const auto& c : cases) {
    // Starts from the defaults each time, so no case sees what an earlier one set.
    auto r = apply_settings_body(ServiceSettings{}, c.body);
    EXPECT_EQ(r.ok(), c.ok) << c.body.dump();
    if (!r.ok()) {
      EXPECT_NE(r.error().find(c.words), std::string::npos) << r.error();
    }
  }
}

TEST(ServiceSettings, OtherMembersKeepTheirValues) {
  ServiceSettings current;
  current.frame_rate_hz = 50;
  current.atem_host = "10.0.0.2";
  current.mock_super_source_count = 2;
  // The body names one member, so the other two must come through from current and not fall back
  // to their defaults.
  auto r = apply_settings_body(current, Json{{"frameRateHz", 25}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->frame_rate_hz, 25);
  EXPECT_EQ(r->atem_host, "10.0.0.2");
  EXPECT_EQ(r->mock_super_source_count, 2);
  const Json j = settings_json(*r);
  EXPECT_EQ(j["atemHost"], "10.0.0.2");
  EXPECT_FALSE(j.contains("companionLan"));
  // An address that was never set is left out of the JSON altogether, not written as an empty
  // text.
  EXPECT_FALSE(settings_json(ServiceSettings{}).contains("atemHost"));
}

TEST(SettingsStore, SurvivesReloadAndSetsAsideGarbage) {
  testing_support::TempFolder dir;
  std::vector<std::string> lines;
  const auto path = dir.path() / "settings.json";
  {
    // The first store is gone before the next block opens the same path, so the values read there
    // can only have come from the file.
    SettingsStore store(path, [&](const std::string& l) { lines.push_back(l); });
    store.load();
    EXPECT_EQ(store.get(), ServiceSettings{});
    ServiceSettings s;
    s.frame_rate_hz = 12;
    s.lan.enabled = true;
    s.lan.password_hash = "$argon2id$v=19$fake";
    ASSERT_TRUE(store.put(s));
  }
  {
    SettingsStore store(path, [&](const std::string& l) { lines.push_back(l); });
    store.load();
    EXPECT_EQ(store.get().frame_rate_hz, 12);
    EXPECT_TRUE(store.get().lan.enabled);
    EXPECT_EQ(store.get().lan.password_hash, "$argon2id$v=19$fake");
  }
  // Neither the first start without a file nor the reload counts as a problem worth reporting.
  EXPECT_TRUE(lines.empty());
  // This is valid JSON, but 500 is outside 1 to 60. The range is therefore checked on loading too,
  // and the file is moved aside with the defaults in its place instead of the rate being clamped.
  dir.write("settings.json", "{\"frameRateHz\": 500}");
  SettingsStore store(path, [&](const std::string& l) { lines.push_back(l); });
  store.load();
  EXPECT_EQ(store.get(), ServiceSettings{});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(dir.names_starting_with("settings.json.unreadable-").size(), 1u);
}

}  // namespace
}  // namespace orvanta::daemon
