/*
 * Exercises the checks that decide from a request's headers whether it is refused before routing.
 * Small helpers judge the host, content type, origin list and announced body on their own, and
 * refuse_request is then run on whole requests. An empty result lets the request through, while a
 * refusal carries a status and a message.
 */
#include "http/request_guard.h"

#include <gtest/gtest.h>

namespace orvanta::daemon::http {
namespace {

TEST(RequestGuard, LoopbackHostNames) {
  struct Case {
    const char* host;
    bool loopback;
  };
  // The whole host has to match, so a name that merely starts with "localhost" fails. A port is
  // optional but must be numeric, and an IPv6 address stands in brackets.
  const Case cases[] = {
      {"127.0.0.1:8090", true},
      {"127.0.0.1", true},
      {"localhost:8090", true},
      {"LOCALHOST", true},
      {"127.1.2.3:80", true},
      {"[::1]:8090", true},
      {"[::1]", true},
      {"", false},
      {"evil.example:8090", false},
      {"localhost.evil.example", false},
      {"192.168.1.5:8090", false},
      {"127.0.0.1:abc", false},
      {"[::2]:8090", false},
      {"[::1]x", false},
      {"0.0.0.0:8090", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
}

TEST(RequestGuard, JsonContentType) {
  EXPECT_TRUE(is_json_content_type("application/json"));
  EXPECT_TRUE(is_json_content_type("Application/JSON; charset=utf-8"));
  EXPECT_FALSE(is_json_content_type("text/plain"));
  EXPECT_FALSE(is_json_content_type("application/x-www-form-urlencoded"));
  EXPECT_FALSE(is_json_content_type(""));
  // A prefix match would wrongly accept this type; only parameters after a semicolon may follow.
  EXPECT_FALSE(is_json_content_type("application/json-patch+json"));
}

TEST(RequestGuard, AllowedOriginsFromVariable) {
  EXPECT_EQ(allowed_origins_from(nullptr), default_allowed_origins());
  EXPECT_EQ(allowed_origins_from(""), default_allowed_origins());
  // A non-empty list replaces the defaults instead of adding to them; blanks around entries are
  // trimmed and empty entries dropped.
  EXPECT_EQ(allowed_origins_from(" http://a:1 , orvanta://app ,,"),
            (std::vector<std::string>{"http://a:1", "orvanta://app"}));
  const auto defaults = default_allowed_origins();
  EXPECT_NE(std::find(defaults.begin(), defaults.end(), "orvanta://app"), defaults.end());
}

TEST(RequestGuard, RefusesBeforeRouting) {
  const auto allowed = default_allowed_origins();
  struct Case {
    const char* name;
    RequestFacts facts;
    std::optional<int> status;
  };
  // An absent origin passes, but the literal text "null" is refused with 403. A POST needs the
  // JSON type even without a body, whereas a DELETE with neither passes.
  const Case cases[] = {
      {"plain GET", {"GET", "127.0.0.1:8090", std::nullopt, "", false}, std::nullopt},
      {"Editor GET", {"GET", "127.0.0.1:8090", "orvanta://app", "", false}, std::nullopt},
      {"rebound host", {"GET", "attacker.example:8090", std::nullopt, "", false}, 403},
      {"foreign origin", {"GET", "127.0.0.1:8090", "https://attacker.example", "", false}, 403},
      {"null origin", {"GET", "127.0.0.1:8090", "null", "", false}, 403},
      {"POST as text", {"POST", "127.0.0.1:8090", std::nullopt, "text/plain", true}, 415},
      {"POST as form", {"POST", "localhost", std::nullopt, "application/x-www-form-urlencoded", true}, 415},
      {"POST without type or body", {"POST", "localhost", std::nullopt, "", false}, 415},
      {"POST as JSON", {"POST", "localhost", "http://127.0.0.1:5173", "application/json", true}, std::nullopt},
      {"PUT as text", {"PUT", "localhost", std::nullopt, "text/plain", true}, 415},
      {"DELETE", {"DELETE", "localhost", std::nullopt, "", false}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto refused = refuse_request(c.facts, allowed, true);
    // Must be an ASSERT: it ends the test on a mismatch, so *c.status below is never read from an
    // empty optional.
    ASSERT_EQ(refused.has_value(), c.status.has_value()) << c.name;
    if (refused) {
      EXPECT_EQ(refused->status, *c.status) << c.name;
      EXPECT_FALSE(refused->message.empty()) << c.name;
    }
  }
}

TEST(RequestGuard, BodyIsKnownFromTheHeaders) {
  struct Case {
    const char* content_length;
    bool transfer_encoding;
    bool body;
  };
  // The length is judged by value, so " 00 " means no body. Transfer-Encoding announces one even
  // beside a length of 0.
  const Case cases[] = {
      {"", false, false},
      {"0", false, false},
      {" 00 ", false, false},
      {"2", false, true},
      {"120", false, true},
      {"", true, true},
      {"0", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(announces_body(c.content_length, c.transfer_encoding), c.body)
        << "Content-Length '" << c.content_length << "', Transfer-Encoding " << c.transfer_encoding;
  }
}

TEST(RequestGuard, HostCheckCanBeLeftToTheLanListener) {
  // The same LAN address is tried with the last argument off and on, which shows that the host
  // check alone causes the refusal.
  const RequestFacts lan{"GET", "192.168.1.20:8092", std::nullopt, "", false};
  EXPECT_FALSE(refuse_request(lan, default_allowed_origins(), false).has_value());
  EXPECT_TRUE(refuse_request(lan, default_allowed_origins(), true).has_value());
}

}  // namespace
}  // namespace orvanta::daemon::http
