/*
 * Tests how update errors keep their text and how diagnostic renders errors. An UpdateError
 * becomes UpdateError(text: "...") with its text escaped; any other exception gives only its own
 * description.
 */
#include "app/error_path.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "release/update_error.h"

namespace thassarin {
namespace {

TEST(UpdateError, ItsDescriptionIsItsTextUnchanged) {
  // Covers the empty text, multibyte UTF-8, quotes and a backslash, all of which what() must
  // return byte for byte.
  for (const char* text : {"", "설치 파일 구조가 올바르지 않습니다.", "a \"b\" \\ c"}) {
    const UpdateError error(text);
    EXPECT_EQ(error.text(), text);
    EXPECT_STREQ(error.what(), text);
  }
}

TEST(Diagnostic, RendersUpdateErrorsStructurallyWithEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"Fallback state changed", R"(UpdateError(text: "Fallback state changed"))"},
      {"", R"(UpdateError(text: ""))"},
      {"say \"hi\"\\now", R"(UpdateError(text: "say \"hi\"\\now"))"},
      {"two\nlines\tand\r", R"(UpdateError(text: "two\nlines\tand\r"))"},
      {std::string("nul\0bell\a", 9), R"(UpdateError(text: "nul\0bell\u{7}"))"},
      {"게임 v1.2.3 · 준비…", R"(UpdateError(text: "게임 v1.2.3 · 준비…"))"},
  };
  for (const auto& [text, line] : cases) {
    EXPECT_EQ(diagnostic(UpdateError(text)), line);
  }
}

TEST(Diagnostic, GivesOtherErrorsTheirOwnDescription) {
  EXPECT_EQ(diagnostic(std::runtime_error("disk on fire")), "disk on fire");
}

}  // namespace
}  // namespace thassarin
