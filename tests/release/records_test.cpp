/*
 * Tests the JSON readers and writers for releases, receipts and envelopes. releaseWith builds a
 * release document field by field, so one field's JSON text can be replaced, removed or appended,
 * and the tables pin which JSON types and values each field accepts. Writers are checked by
 * reading their output back.
 */
#include "release/records.h"

#include <gtest/gtest.h>

namespace thassarin {
namespace {

constexpr const char* sha = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";

// A release document with one field's JSON text replaced (or removed when the
// replacement is null).
std::string releaseWith(const std::string& key, const char* value) {
  const std::pair<std::string, std::string> fields[] = {
      {"version", "\"1.2.3\""},
      {"platform", "\"macos\""},
      {"architecture", "\"arm64\""},
      {"minimumOS", "\"13.0\""},
      {"url", "\"https://releases.thassarin.test/thassarin/a.zip\""},
      {"size", "123"},
      {"sha256", std::string("\"") + sha + "\""},
      {"notes", "[\"one\"]"},
  };
  std::string json = "{";
  for (const auto& [name, text] : fields) {
    const bool replaced = name == key;
    if (replaced && value == nullptr) continue;
    // A comma goes in only after the opening brace, so the JSON stays valid when any field is
    // dropped, the first one included.
    if (json.size() > 1) json += ",";
    json += "\"" + name + "\":" + (replaced ? std::string(value) : text);
  }
  // These two keys are not in the table and are appended last; for them value must be non-null.
  if (key == "minimumLauncherVersion" || key == "extra") {
    json += ",\"" + key + "\":" + value;
  }
  return json + "}";
}

TEST(ReadRelease, ReadsAllNineFieldsAndIgnoresUnknownKeys) {
  // An unknown key must be ignored even when its value nests an array holding null.
  const auto release = readRelease(releaseWith("extra", "{\"channel\":[1,null]}"));
  ASSERT_TRUE(release);
  EXPECT_EQ(release->version, "1.2.3");
  EXPECT_EQ(release->platform, "macos");
  EXPECT_EQ(release->architecture, "arm64");
  EXPECT_EQ(release->minimumOS, "13.0");
  EXPECT_EQ(release->url, "https://releases.thassarin.test/thassarin/a.zip");
  EXPECT_EQ(release->size, 123);
  EXPECT_EQ(release->sha256, sha);
  EXPECT_EQ(release->notes, std::vector<std::string>{"one"});
  EXPECT_EQ(release->minimumLauncherVersion, std::nullopt);
}

TEST(ReadRelease, FollowsTheTypeRulesOfEachField) {
  // size reads only as a whole JSON number that fits a signed 64-bit integer. 12.0 and 1.2e1 read
  // as 12, while 2^63, -2^63-1 and 1e400 fail. minimumLauncherVersion takes null as absent but
  // refuses a string or a fraction. notes must be present and be an array of strings, which may be
  // empty.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"notes", "[]", true},
      {"notes", nullptr, false},
      {"notes", "[\"a\",null]", false},
      {"notes", "[\"a\",1]", false},
      {"notes", "\"a\"", false},
      {"size", "\"123\"", false},
      {"size", "9223372036854775807", true},
      {"size", "9223372036854775808", false},
      {"size", "-9223372036854775808", true},
      {"size", "-9223372036854775809", false},
      {"size", "12.0", true},
      {"size", "1.2e1", true},
      {"size", "12.5", false},
      {"size", "1e400", false},
      {"size", "null", false},
      {"size", "true", false},
      {"version", "null", false},
      {"version", "123", false},
      {"version", nullptr, false},
      {"minimumLauncherVersion", "null", true},
      {"minimumLauncherVersion", "2", true},
      {"minimumLauncherVersion", "\"2\"", false},
      {"minimumLauncherVersion", "1.5", false},
  };
  for (const auto& [key, value, readable] : cases) {
    const std::string json = releaseWith(key, value);
    EXPECT_EQ(readRelease(json).has_value(), readable) << json;
  }
}

TEST(ReadRelease, MinimumLauncherVersionIsOptional) {
  EXPECT_EQ(readRelease(releaseWith("minimumLauncherVersion", "null"))->minimumLauncherVersion,
            std::nullopt);
  // readRelease keeps a negative value as it is.
  EXPECT_EQ(readRelease(releaseWith("minimumLauncherVersion", "-4"))->minimumLauncherVersion, -4);
}

TEST(ReadRecords, RefuseDocumentsThatAreNotOneJsonObject) {
  // Every document must fail in all three readers: empty text, a non-object, truncated JSON,
  // trailing text after the object, and two documents with stray non-ASCII bytes.
  const char* documents[] = {"", "[]", "\"text\"", "{", "{\"version\":\"1\"} x", "\xFF{}",
                             "{\"version\":\"\xC3\",\"sha256\":\"a\"}"};
  for (const char* document : documents) {
    EXPECT_FALSE(readReceipt(document)) << document;
    EXPECT_FALSE(readEnvelope(document)) << document;
    EXPECT_FALSE(readRelease(document)) << document;
  }
}

TEST(ReadReceipt, MatchesKeysExactlyInAnyOrder) {
  // Key order does not matter and extra keys are ignored, but both keys are required and their
  // names are case-sensitive.
  EXPECT_EQ(readReceipt(R"({"sha256":"s","version":"1.2.3"})"), (Receipt{"1.2.3", "s"}));
  EXPECT_EQ(readReceipt(R"({"version":"1.2.3","sha256":"s","x":null})"), (Receipt{"1.2.3", "s"}));
  EXPECT_FALSE(readReceipt(R"({"Version":"1.2.3","sha256":"s"})"));
  EXPECT_FALSE(readReceipt(R"({"version":"1.2.3"})"));
}

TEST(WriteReceipt, IsOneCompactObjectThatReadsBack) {
  const Receipt receipt{"1.2.3", sha};
  const std::string json = writeReceipt(receipt);
  // The output has no whitespace and puts version before sha256.
  EXPECT_EQ(json, std::string(R"({"version":"1.2.3","sha256":")") + sha + "\"}");
  EXPECT_EQ(readReceipt(json), receipt);
}

TEST(WriteRelease, LeavesOutAnAbsentMinimumLauncherVersionAndReadsBack) {
  // The extra key only makes the document complete; minimumLauncherVersion is absent, so the
  // written text must not mention that key at all.
  Release release = *readRelease(releaseWith("extra", "0"));
  EXPECT_EQ(writeRelease(release).find("minimumLauncherVersion"), std::string::npos);
  release.minimumLauncherVersion = 7;
  // Once it is set, the field must survive a write and a read unchanged.
  EXPECT_EQ(readRelease(writeRelease(release)), release);
}

}  // namespace
}  // namespace thassarin
