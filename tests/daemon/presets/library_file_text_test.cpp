/*
 * Checks that the library file's text, put together from separately held records, is byte for byte
 * what dumping the whole document at once would give. The plain dump serves as the reference, so
 * indentation, member order and escaping need no handwritten expectation.
 */
#include "presets/library_file_text.h"

#include <gtest/gtest.h>

namespace orvanta::daemon {
namespace {

std::string dumped(const Json& presets) { return Json{{"schemaVersion", 1}, {"presets", presets}}.dump(2); }

TEST(LibraryFileText, IsTheWholeFileAsDumpingItWouldWriteIt) {
  // Empty lists and objects are written without line breaks, and deeper levels need growing
  // indentation, so this record mixes both.
  const Json nested{{"id", "n"}, {"list", Json::array({Json::array(), Json::object(), Json::array({1, Json::array({2})})})}, {"deep", {{"a", {{"b", {{"c", nullptr}}}}}}}};
  struct Case {
    const char* what;
    Json presets;
  };
  const Case cases[] = {
      {"no record", Json::array()},
      {"one record", Json::array({Json{{"id", "a"}, {"name", "Wide"}}})},
      {"several records", Json::array({Json{{"id", "a"}}, Json{{"id", "b"}, {"n", 2}}, Json{{"id", "c"}}})},
      {"members in the order they came", Json::array({Json{{"z", 1}, {"id", "a"}, {"m", true}}})},
      {"empty and nested lists and objects", Json::array({nested, Json::object(), Json::array()})},
      {"numbers of every kind", Json::array({Json{{"id", "n"}, {"i", -3}, {"u", 18446744073709551615u}, {"f", 0.1}, {"e", 1e300}}})},
      {"text that must be escaped", Json::array({Json{{"id", "q\"\\/"}, {"name", "tab\there\nnew line \x01 é ü 日本 🎬"}}})},
      {"records that are not objects", Json::array({1, "two", nullptr, false})},
  };
  for (const auto& c : cases) {
    // Names the failing case, since a mismatch prints only two long texts.
    SCOPED_TRACE(c.what);
    PresetRecords records;
    for (const auto& p : c.presets) records.push_back(std::make_shared<const Json>(p));
    EXPECT_EQ(library_file_text(records), dumped(c.presets));
  }
}

TEST(LibraryFileText, InvalidTextFailsAsDumpingWould) {
  // The bytes ff fe are not valid UTF-8, which the JSON library refuses to dump. The assembled
  // text must throw the same error type.
  const Json bad = Json::array({Json{{"id", "a"}, {"name", std::string("\xff\xfe")}}});
  EXPECT_THROW(dumped(bad), Json::type_error);
  EXPECT_THROW(library_file_text(shared_records({bad[0]})), Json::type_error);
}

}  // namespace
}  // namespace orvanta::daemon
