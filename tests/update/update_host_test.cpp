// Which hosts the update check accepts and the addresses it builds from them, checked without
// sending anything.
#include "update/update_host.h"

#include <gtest/gtest.h>

namespace orvanta::update {
namespace {

// The host goes into the address as typed: LocalHost keeps its capitals, and port 443 stays
// although https implies it. The refused rows probe edges: ports 0 and 65536 lie just outside the
// valid range, and ::1 is refused because an IPv6 address needs brackets to keep its colons apart
// from the port's.
TEST(UpdateAddresses, OnlyABareHostWithAnOptionalPortIsAcceptedAndOnlyLoopbackIsPlainHttp) {
  struct Case {
    std::string host;
    std::string feed;  // empty: refused
  };
  const Case cases[] = {
      {"updates.example.com", "https://updates.example.com/orvanta/latest.json"},
      {"updates.example.com:8443", "https://updates.example.com:8443/orvanta/latest.json"},
      {"203.0.113.7", "https://203.0.113.7/orvanta/latest.json"},
      {"[2001:db8::1]:443", "https://[2001:db8::1]:443/orvanta/latest.json"},
      // The test servers on this machine.
      {"127.0.0.1:8123", "http://127.0.0.1:8123/orvanta/latest.json"},
      {"localhost:8123", "http://localhost:8123/orvanta/latest.json"},
      {"LocalHost:8123", "http://LocalHost:8123/orvanta/latest.json"},
      {"[::1]:8123", "http://[::1]:8123/orvanta/latest.json"},
      // Plain HTTP is for a loopback server with a port only, never for another host.
      {"127.0.0.1", "https://127.0.0.1/orvanta/latest.json"},
      {"127.0.0.2:8123", "https://127.0.0.2:8123/orvanta/latest.json"},
      {"updates.example.com:80", "https://updates.example.com:80/orvanta/latest.json"},
      {"localhost.example.com:8123", "https://localhost.example.com:8123/orvanta/latest.json"},
      // Anything that is more than a host and a port.
      {"", ""},
      {"http://updates.example.com", ""},
      {"updates.example.com/elsewhere", ""},
      {"updates.example.com/", ""},
      {"user@updates.example.com", ""},
      {"user:secret@updates.example.com:443", ""},
      {"127.0.0.1:8123@updates.example.com", ""},
      {"updates.example.com?x=1", ""},
      {"updates.example.com#x", ""},
      {"updates example.com", ""},
      {" updates.example.com", ""},
      {"updates.example.com\n", ""},
      {"updates..example.com", ""},
      {"-updates.example.com", ""},
      {"updates.example.com:", ""},
      {":8123", ""},
      {"updates.example.com:0", ""},
      {"updates.example.com:65536", ""},
      {"updates.example.com:80:81", ""},
      {"[::1", ""},
      {"[not-an-address]:8123", ""},
      {"[::1]x", ""},
      {"::1", ""},
  };
  for (const auto& c : cases) {
    auto built = update_addresses(c.host);
    // A refused row ends here, since there is no result to dereference and no address to compare.
    if (c.feed.empty()) {
      EXPECT_FALSE(built) << "accepted: " << c.host;
      continue;
    }
    // Stops the whole test on a refusal, because the checks below dereference the result; the
    // error text then shows why the host was turned down.
    ASSERT_TRUE(built) << c.host << ": " << built.error();
    EXPECT_EQ(built->feed, c.feed);
    EXPECT_EQ(built->page, c.feed.substr(0, c.feed.size() - std::string("/latest.json").size())) << c.host;
    // The first colon is the one ending the scheme, whatever colons a port or IPv6 address adds
    // later, so this yields exactly http or https.
    EXPECT_EQ(built->protocols, c.feed.substr(0, c.feed.find(':'))) << c.host;
  }
}

TEST(UpdateAddresses, RefusalsSayWhy) {
  EXPECT_EQ(update_addresses("").error(), "No update host is set");
  // An empty host has its own message; a malformed one is quoted back unchanged.
  EXPECT_EQ(update_addresses("a/b").error(), "The update host \"a/b\" is not a host name or address with an optional port");
}

// A variable that is present but empty yields an empty host instead of falling back to the
// compiled-in one, and update_addresses refuses an empty host. The name must match in full:
// ORVANTA_UPDATE_HOSTS changes nothing.
TEST(UpdateHostSetting, TheEnvironmentReplacesTheCompiledInHostEvenWhenEmpty) {
  // The comment and the blank line are skipped, the spaces around the host are trimmed, and the
  // first host wins over the one after it.
  const std::string file = "# where the feed lives\n\n  updates.example.com  \nignored.example.com\n";
  struct Case {
    std::string compiled_in;
    std::map<std::string, std::string> env;
    std::string expected;
  };
  const Case cases[] = {
      {file, {}, "updates.example.com"},
      {"# no host yet\n", {}, ""},
      {"", {}, ""},
      {file, {{"ORVANTA_UPDATE_HOST", "127.0.0.1:8123"}}, "127.0.0.1:8123"},
      {file, {{"ORVANTA_UPDATE_HOST", ""}}, ""},
      {file, {{"ORVANTA_UPDATE_HOSTS", "other"}}, "updates.example.com"},
  };
  for (const auto& c : cases) EXPECT_EQ(update_host_setting(c.compiled_in, c.env), c.expected) << c.compiled_in;
}

}  // namespace
}  // namespace orvanta::update
