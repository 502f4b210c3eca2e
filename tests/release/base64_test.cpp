#include "release/base64.h"

#include <gtest/gtest.h>

namespace thassarin {
namespace {

TEST(Base64, RoundTripsEveryLengthOfPadding) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\xFB\xFF\x00", 3), "+/8A"},
  };
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(encodeBase64(bytes), text);
    EXPECT_EQ(decodeBase64(text), bytes) << text;
  }
}

TEST(Base64, RefusesAnythingButTheStrictStandardForm) {
  const char* refused[] = {
      "Zm9v\n",     // line break
      "Zm9v YmFy",  // blank
      " Zm9v",      // leading blank
      "-_8A",       // URL-safe alphabet
      "Zg",         // missing padding
      "Zg=",        // short padding
      "Zg===",      // too much padding
      "Zg==Zm9v",   // padding in the middle
      "Z===",       // one character cannot carry a byte
      "====",       // padding alone
      "Zh==",       // unused bits not zero
      "Zm9=",       // unused bits not zero
  };
  for (const char* text : refused) {
    EXPECT_EQ(decodeBase64(text), std::nullopt) << '"' << text << '"';
  }
  EXPECT_EQ(decodeBase64(std::string_view("Zm9v\0AAA", 8)), std::nullopt);  // NUL inside
}

}  // namespace
}  // namespace thassarin
