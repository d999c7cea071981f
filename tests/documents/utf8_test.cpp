/*
 * Each byte string goes through both the validity test and the lossy conversion, so one table row
 * fixes both answers for the same input.
 */
#include "util/utf8.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

struct Utf8Case {
  const char* label;
  std::string text;
  bool valid;
  std::string lossy;
};

TEST(Utf8, ValidityAndReplacementFollowTheUnicodeRules) {
  // U+FFFD in UTF-8. How many a row expects matters: the cut-off but well-begun E2 82 gives one,
  // while ED A0 80 gives three, since A0 cannot follow ED and each byte then fails alone.
  const std::string r = "\xEF\xBF\xBD";
  const Utf8Case cases[] = {
      {"ascii", "Gala.orvanta", true, "Gala.orvanta"},
      {"two-byte", "Caf\xC3\xA9", true, "Caf\xC3\xA9"},
      {"four-byte", "\xF0\x9F\x8E\xAC", true, "\xF0\x9F\x8E\xAC"},
      {"lone continuation",
       "a\x80"
       "b",
       false, "a" + r + "b"},
      {"overlong", "\xC0\xAF", false, r + r},
      {"surrogate", "\xED\xA0\x80", false, r + r + r},
      {"truncated at end", "ab\xE2\x82", false, "ab" + r},
      {"truncated then ascii", "\xE2\x82x", false, r + "x"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, r + r + r + r},
      {"latin-1 byte", "Gal\xE1", false, "Gal" + r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(is_valid_utf8(c.text), c.valid);
    EXPECT_EQ(utf8_lossy(c.text), c.lossy);
  }
}

}  // namespace
}  // namespace orvanta
