/*
 * Checks how one raw line of process output is decoded and how the end of a process is put into
 * words. Both tests are tables of inputs and exact results, and no process is started for them.
 */
#include <gtest/gtest.h>

#include "service/output_line.h"

namespace orvanta::service {
namespace {

struct LineCase {
  const char* name;
  std::string raw;
  std::string decoded;
};

// The three bytes of an encoded surrogate give three replacement characters, while a sequence cut
// off after its first byte gives one. Some literals are split before "b" because a hex escape
// would otherwise take that letter as another digit.
TEST(DecodeOutputLine, ReplacesInvalidBytesAndTrimsOnlyTheEnd) {
  const LineCase cases[] = {
      {"marker with CR", "ORVANTA_DAEMON_READY\r", "ORVANTA_DAEMON_READY"},
      {"marker with spaces and LF", "ORVANTA_DAEMON_READY  \t\n", "ORVANTA_DAEMON_READY"},
      {"leading space stays", " ORVANTA_DAEMON_READY", " ORVANTA_DAEMON_READY"},
      {"empty", "", ""},
      {"only white space", " \r\n", ""},
      {"lone invalid byte",
       "a\xff"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"truncated sequence at end", "caf\xC3", "caf\xEF\xBF\xBD"},
      {"valid multi-byte kept", "caf\xC3\xA9 \xE2\x9C\x93", "caf\xC3\xA9 \xE2\x9C\x93"},
      {"surrogate encoding is invalid", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_output_line(c.raw), c.decoded) << c.name;
}

// An exit code, a signal or neither may be known, and each case has its own wording.
TEST(TerminationMessage, SaysHowTheProcessEndedInWords) {
  struct Case {
    std::optional<int> exit_code;
    std::optional<int> signal;
    std::string message;
  };
  const Case cases[] = {
      {1, std::nullopt, "Orvanta's background service stopped (exit code 1)."},
      {0, std::nullopt, "Orvanta's background service stopped (exit code 0)."},
      {std::nullopt, 9, "Orvanta's background service was stopped by signal 9."},
      {std::nullopt, 15, "Orvanta's background service was stopped by signal 15."},
      {std::nullopt, std::nullopt, "Orvanta's background service stopped without an exit code."},
  };
  for (const auto& c : cases) {
    const std::string message = termination_message(c.exit_code, c.signal);
    EXPECT_EQ(message, c.message);
    // Neither word may appear, since it would mean that an optional value was printed in raw form.
    EXPECT_EQ(message.find("None"), std::string::npos) << message;
    EXPECT_EQ(message.find("Some("), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace orvanta::service
