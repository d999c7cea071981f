#include <gtest/gtest.h>

#include "service/output_line.h"

namespace orvanta::service {
namespace {

struct LineCase {
  const char* name;
  std::string raw;
  std::string decoded;
};

TEST(DecodeOutputLine, ReplacesInvalidBytesAndTrimsOnlyTheEnd) {
  const LineCase cases[] = {
      {"marker with CR", "ORVANTA_DAEMON_READY\r", "ORVANTA_DAEMON_READY"},
      {"marker with spaces and LF", "ORVANTA_DAEMON_READY  \t\n", "ORVANTA_DAEMON_READY"},
      {"leading space stays", " ORVANTA_DAEMON_READY", " ORVANTA_DAEMON_READY"},
      {"empty", "", ""},
      {"only white space", " \r\n", ""},
      {"lone invalid byte", "a\xff" "b", "a\xEF\xBF\xBD" "b"},
      {"truncated sequence at end", "caf\xC3", "caf\xEF\xBF\xBD"},
      {"valid multi-byte kept", "caf\xC3\xA9 \xE2\x9C\x93", "caf\xC3\xA9 \xE2\x9C\x93"},
      {"surrogate encoding is invalid", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_output_line(c.raw), c.decoded) << c.name;
}

TEST(TerminationMessage, RendersTheExitCodeAsSomeOrNone) {
  EXPECT_EQ(termination_message(1), "Orvanta's background service stopped (exit code Some(1)).");
  EXPECT_EQ(termination_message(0), "Orvanta's background service stopped (exit code Some(0)).");
  EXPECT_EQ(termination_message(std::nullopt), "Orvanta's background service stopped (exit code None).");
}

}  // namespace
}  // namespace orvanta::service
