/*
 * Tests versionParts, which reads exactly three dot-separated groups of ASCII digits, and newer,
 * which compares two version texts by number.
 */
#include "release/version.h"

#include <gtest/gtest.h>

namespace thassarin {
namespace {

TEST(VersionParts, ReadsThreeGroupsOfOneToSixDigits) {
  // Leading zeros are allowed, so "007" reads as 7, but each group must have one to six ASCII
  // digits. Signs, blanks, suffixes, empty groups and non-ASCII digits all fail.
  const std::pair<const char*, std::optional<VersionParts>> cases[] = {
      {"1.2.3", VersionParts{1, 2, 3}},
      {"0.10.0", VersionParts{0, 10, 0}},
      {"007.0.0", VersionParts{7, 0, 0}},
      {"1.2.999999", VersionParts{1, 2, 999999}},
      {"1.2.1000000", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1..3", std::nullopt},
      {".1.2", std::nullopt},
      {"1.2.3.", std::nullopt},
      {"", std::nullopt},
      {"../evil", std::nullopt},
      {"+1.2.3", std::nullopt},
      {" 1.2.3", std::nullopt},
      {"1.2.3a", std::nullopt},
      {"1.2.-3", std::nullopt},
      {"1.2.\xEF\xBC\x93", std::nullopt},  // fullwidth three
      {"1.2.\xD9\xA3", std::nullopt},      // Arabic-Indic three
      {"1.2.3\xCC\x81", std::nullopt},     // three with a combining acute accent
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(versionParts(text), expected) << '"' << text << '"';
  }
}

TEST(Newer, ComparesNumberByNumberAndRefusesMalformedTexts) {
  // newer(a, b) is true only when a is strictly greater, comparing major, then minor, then patch.
  // "1.02.3" and "1.2.3" are equal by number, so neither is newer, and a text with only two groups
  // gives false either way.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"0.10.0", "0.9.0", true},        {"0.9.0", "0.9.0", false},
      {"0.8.9", "0.9.0", false},        {"2.0.0", "1.999999.999999", true},
      {"1.02.3", "1.2.3", false},       {"1.2.3", "1.02.3", false},
      {"1.2.3", "1.2", false},          {"1.2", "1.2.3", false},
      {"1.2.4", "1.2.3", true},         {"1.3.0", "1.2.9", true},
  };
  for (const auto& [a, b, expected] : cases) {
    EXPECT_EQ(newer(a, b), expected) << a << " vs " << b;
  }
}

}  // namespace
}  // namespace thassarin
