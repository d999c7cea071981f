/*
 * Pins down the stored form of a log record and the rules for accepting one. format_record cuts
 * the message to 1024 scalar values, replaces invalid UTF-8, escapes the text and returns one line
 * of JSON; is_accepted filters by level and source, and wall_clock_ms supplies time stamps. Most
 * cases compare exact bytes, and one compares the output with a general JSON writer.
 */
#include "logging/record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvanta::logging {
namespace {

using nlohmann::json;

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Counts the scalar values of valid UTF-8 text.
std::size_t scalar_count(const std::string& text) {
  // Continuation bytes have the form 10xxxxxx and are skipped, so a character counts once whatever
  // its length: the three bytes E2 82 AC add 1.
  std::size_t count = 0;
  for (unsigned char byte : text)
    if ((byte & 0xC0) != 0x80) ++count;
  return count;
}

TEST(RecordFormat, IsCompactJsonWithFourMembersInNameOrderAndALineFeed) {
  EXPECT_EQ(format_record(Level::Info, "host", "Orvanta 1.0.11 starting.", 1767157200123),
            R"({"level":"INFO","message":"Orvanta 1.0.11 starting.","source":"host","timestampMs":1767157200123})"
            "\n");
  EXPECT_EQ(format_record(Level::Error, "daemon", "", 0),
            R"({"level":"ERROR","message":"","source":"daemon","timestampMs":0})"
            "\n");
  EXPECT_EQ(format_record(Level::Warn, "atem", "x", 7), R"({"level":"WARN","message":"x","source":"atem","timestampMs":7})"
                                                        "\n");
}

TEST(RecordFormat, EscapesWhatJsonRequiresAndWritesOtherCharactersAsUtf8) {
  struct Case {
    std::string message;
    std::string stored;  // as it appears between the quotes of "message"
  };
  // The text with a NUL is given its length, 3 + 1 + 4 = 8, because construction from a plain
  // literal would stop at the NUL. The stray byte FF is stored as EF BF BD, the replacement
  // character U+FFFD.
  const Case cases[] = {
      {"say \"hi\"", R"(say \"hi\")"},
      {"C:\\path", R"(C:\\path)"},
      {"two\nlines\r\n", R"(two\nlines\r\n)"},
      {"tab\there", R"(tab\there)"},
      {std::string("nul\0byte", 8), R"(nul\u0000byte)"},
      {"\x01\x1f", R"(\u0001\u001f)"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC"},
      {"a/b", "a/b"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
  };
  for (const auto& c : cases) {
    const std::string line = format_record(Level::Info, "host", c.message, 1);
    EXPECT_EQ(line, R"({"level":"INFO","message":")" + c.stored + R"(","source":"host","timestampMs":1})"
                                                                  "\n")
        << "message: " << c.message;
    // Line feeds inside a message are stored as a backslash and an n, so the only raw one is the
    // terminator. Readers that split the log by lines depend on this.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "a record is exactly one line";
  }
}

TEST(RecordFormat, ReadsBackAsTheSameTextAndMatchesACompactJsonWriter) {
  // Every ASCII byte alone and inside text, and characters of each UTF-8 length: the line must be the
  // one a general JSON writer makes of the same members, so readers of older logs see no change.
  std::vector<std::string> messages;
  for (int byte = 0; byte < 0x80; ++byte) {
    messages.emplace_back(1, static_cast<char>(byte));
    messages.push_back("a" + std::string(1, static_cast<char>(byte)) + "b");
  }
  // Text is scanned eight bytes at a time: every character that needs an escape, at every place of a
  // word and across a word's edge.
  for (const char special : {'"', '\\', '\n', '\x01', '\x1f', ' ', '\x7f'})
    for (std::size_t at = 0; at < 18; ++at) {
      // In 20 bytes, places 0 to 17 cover two whole eight-byte words and the start of the
      // four-byte rest, where a scan has to finish without a full word.
      std::string text(20, 'x');
      text[at] = special;
      messages.push_back(text);
    }
  messages.push_back("\xC2\xA0\xE2\x80\xA8\xEF\xBF\xBF\xF4\x8F\xBF\xBF \x7F end");
  // These 1200 characters are cut to 1024, and each one kept needs a two-byte escape, so the
  // message takes 2048 bytes in the line.
  messages.push_back(repeat("\"\\\n", 400));
  for (const auto& message : messages) {
    const std::string line = format_record(Level::Error, "daemon", message, -1);
    // The ordered type keeps the members in insertion order, so they must be added in the order
    // the record uses for the dumped text to match.
    nlohmann::ordered_json expected;
    expected["level"] = "ERROR";
    // The expected text uses the same cut function, so this test checks escaping and layout; the
    // cut itself is checked in the MessageCut tests.
    expected["message"] = cut_to_scalar_values(message, kMessageLimit);
    expected["source"] = "daemon";
    expected["timestampMs"] = -1;
    EXPECT_EQ(line, expected.dump() + "\n") << "message bytes: " << message.size();
    EXPECT_EQ(json::parse(line).at("message").get<std::string>(), cut_to_scalar_values(message, kMessageLimit));
  }
}

TEST(RecordFormat, AnInvalidSourceIsReplacedNotWrittenRaw) {
  const json record = json::parse(format_record(Level::Info, "ho\xFFst", "m", 1));
  EXPECT_EQ(record.at("source").get<std::string>(), "ho\xEF\xBF\xBDst");
}

TEST(RecordFormat, LevelNamesAreUpperCase) {
  EXPECT_EQ(level_name(Level::Error), "ERROR");
  EXPECT_EQ(level_name(Level::Warn), "WARN");
  EXPECT_EQ(level_name(Level::Info), "INFO");
}

// The limit counts characters, not bytes: 1023 letters plus one two-byte character are 1024 values
// in 1025 bytes, and the "zz" after them is dropped. Invalid input counts after replacement, so
// the stray FF becomes the 1024th value and the "d" is lost, while the two bytes of a truncated
// sequence give one replacement.
TEST(MessageCut, KeepsTheFirst1024ScalarValuesAndNeverSplitsACharacter) {
  struct Case {
    const char* name;
    std::string message;
    std::string kept;
  };
  const std::string a1023 = std::string(1023, 'a');
  const Case cases[] = {
      {"2000 ASCII characters", std::string(2000, 'a'), std::string(1024, 'a')},
      {"exactly 1024 characters", std::string(1024, 'b'), std::string(1024, 'b')},
      {"shorter than the limit", "short", "short"},
      {"two-byte character at the edge", a1023 + "\xC3\xA9" + "zz", a1023 + "\xC3\xA9"},
      {"three-byte characters only", repeat("\xE2\x82\xAC", 2000), repeat("\xE2\x82\xAC", 1024)},
      {"four-byte character just past the edge", std::string(1024, 'c') + "\xF0\x9F\x8E\xAC",
       std::string(1024, 'c')},
      {"four-byte characters only", repeat("\xF0\x9F\x8E\xAC", 1500), repeat("\xF0\x9F\x8E\xAC", 1024)},
      {"an invalid byte counts as one replaced character", a1023 + "\xFF" + "d",
       a1023 + "\xEF\xBF\xBD"},
      {"a truncated sequence is one replaced character", "x\xE2\x82", "x\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    const std::string kept = cut_to_scalar_values(c.message, kMessageLimit);
    EXPECT_EQ(kept, c.kept) << c.name;
    EXPECT_LE(scalar_count(kept), kMessageLimit) << c.name;
  }
}

// The cut comes before escaping: 1000 two-byte characters leave room for 24 quotes. Counting
// escaped text instead would keep only 12, as each quote takes two characters there.
TEST(MessageCut, AppliesToTheStoredRecord) {
  const std::string message = repeat("\xC3\xA9", 1000) + repeat("\"", 1000);
  const json record = json::parse(format_record(Level::Warn, "atem", message, 5));
  const std::string stored = record.at("message").get<std::string>();
  EXPECT_EQ(scalar_count(stored), 1024u);
  EXPECT_EQ(stored, repeat("\xC3\xA9", 1000) + std::string(24, '"'));
}

TEST(AcceptedRecords, OnlyErrorWarnInfoFromTheShellsThreeSources) {
  for (Level level : {Level::Error, Level::Warn, Level::Info})
    for (const char* source : {"daemon", "host", "atem"})
      EXPECT_TRUE(is_accepted(level, source)) << level_name(level) << " " << source;
  for (Level level : {Level::Debug, Level::Trace})
    for (const char* source : {"daemon", "host", "atem"})
      EXPECT_FALSE(is_accepted(level, source)) << level_name(level) << " " << source;
  // Sources must match exactly: a capital letter, a trailing space or an empty name is refused
  // even at the Error level.
  for (const char* source : {"app", "", "Host", "daemon ", "orvanta::service", "hyper"})
    EXPECT_FALSE(is_accepted(Level::Error, source)) << '"' << source << '"';
}

TEST(WallClock, IsMillisecondsSinceTheEpoch) {
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const std::int64_t now = wall_clock_ms();
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  // The bounds are inclusive because all three readings can fall within the same millisecond.
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace orvanta::logging
