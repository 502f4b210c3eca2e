/*
 * Runs the font probe as a child process under a private fontconfig setup and checks which face
 * fantasyFont resolves for each set of copied typeface files. builtFonts finds the files placed
 * beside the built launcher, and lines splits the probe's output. The one table-driven test
 * compares the probe's first two lines either with an exact face description or with the family of
 * the system font, which the probe prints as its third line.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/programs.h"
#include "support/temporary_folder.h"

namespace thassarin {
namespace {

// The typeface files as the build placed them for the launcher.
std::filesystem::path builtFonts() {
  // Two parent_path calls climb from the launcher's program file to the folder that holds its
  // directory, and the fonts are looked up under share/thassarin/Fonts there.
  return testing::builtProgram("thassarin-launcher").parent_path().parent_path() / "share" /
         "thassarin" / "Fonts";
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

// The probe runs with a font configuration that knows only the DejaVu fonts,
// so that the typeface exists exactly when the probe registers it.
TEST(FantasyFont, PicksTheFaceThatExistsAndFallsBackToTheSystemFont) {
  struct Case {
    std::vector<std::string> files;
    std::string regular;  // "system" for the system font
    std::string bold;
  };
  // With only the regular file, a bold request falls back to that face; with only the bold file,
  // the regular request gets the system font.
  const Case cases[] = {
      {{}, "system", "system"},
      {{"NanumMyeongjo-Regular.ttf"}, "NanumMyeongjo|Regular|400|15",
       "NanumMyeongjo|Regular|400|15"},
      {{"NanumMyeongjo-ExtraBold.ttf"}, "system", "NanumMyeongjo|ExtraBold|800|15"},
      {{"NanumMyeongjo-Regular.ttf", "NanumMyeongjo-ExtraBold.ttf"},
       "NanumMyeongjo|Regular|400|15", "NanumMyeongjo|ExtraBold|800|15"},
  };
  for (const auto& [files, regular, bold] : cases) {
    testing::TemporaryFolder folder;
    // The configuration lists a single font directory and keeps its cache inside the temporary
    // folder, so no other installed font can match and the user's cache is not touched.
    testing::writeText(folder / "fonts.conf",
                       "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                       "<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>" +
                           (folder / "cache").string() + "</cachedir></fontconfig>");
    std::filesystem::create_directories(folder / "Fonts");
    for (const auto& file : files) {
      std::filesystem::copy_file(builtFonts() / file, folder / "Fonts" / file);
    }
    const auto outcome = testing::runProgram(
        testing::builtProgram("ui_font_probe"), {(folder / "Fonts").string()},
        {{"QT_QPA_PLATFORM", "offscreen"}, {"FONTCONFIG_FILE", (folder / "fonts.conf").string()}});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto got = lines(outcome.out);
    ASSERT_EQ(got.size(), 3u) << outcome.out;
    // The system family is the third line up to its first '|'.
    const std::string system = got[2].substr(0, got[2].find('|'));
    ASSERT_EQ(system.find("Nanum"), std::string::npos) << "the system font must not be the typeface";
    const auto expect = [&](const std::string& line, const std::string& wanted) {
      if (wanted == "system") {
        // Fallbacks are checked by family, weight 400 and size 15 only, leaving the style name
        // free.
        EXPECT_TRUE(line.starts_with(system + "|") && line.ends_with("|400|15"))
            << line << " for " << ::testing::PrintToString(files);
      } else {
        EXPECT_EQ(line, wanted) << ::testing::PrintToString(files);
      }
    };
    expect(got[0], regular);
    expect(got[1], bold);
  }
}

}  // namespace
}  // namespace thassarin
