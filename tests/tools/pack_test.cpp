// The publisher's pack verb and the tests' own zip writer, checked with the
// real Info-ZIP unzip in the two ways the launcher runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "seal/listing.h"
#include "support/archives.h"
#include "support/game_bundle.h"
#include "support/programs.h"
#include "support/temporary_folder.h"
#include "transfer/command.h"

namespace thassarin {
namespace {

using testing::ZipEntry;

// unzip -Z1 prints one entry name per line in archive order. Each name is cut at the next '\n',
// and start moves past it.
std::vector<std::string> entryNames(const std::filesystem::path& archive) {
  const std::string listing = run("/usr/bin/unzip", {"-Z1", archive.string()});
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = listing.find('\n', start);
    names.push_back(listing.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

void unpack(const std::filesystem::path& archive, const std::filesystem::path& folder) {
  // -qq keeps unzip quiet, -o overwrites existing files without asking, and -d names the target
  // folder. run is expected to fail the test on error.
  run("/usr/bin/unzip", {"-qq", "-o", archive.string(), "-d", folder.string()});
}

class Pack : public ::testing::Test {
 protected:
  testing::TemporaryFolder folder;
};

TEST_F(Pack, RoundTripThroughUnzipKeepsEveryEntryModeAndLink) {
  const auto bundle = testing::makeGameBundle(folder / "made", "1.0.0", {.sealed = false});
  const auto resources = bundle / "Contents" / "Resources";
  std::filesystem::create_directories(resources / "Empty");
  testing::writeText(resources / "data with space", "level 1");
  testing::writeText(resources / "tool", "#!/bin/sh\n");
  ::chmod((resources / "tool").c_str(), 0750);
  std::filesystem::create_symlink("../MacOS/Thassarin", resources / "Current");
  testing::sealGameBundle(bundle);

  const auto archive = folder / "game.zip";
  // A trailing "/" on the bundle's path changes nothing.
  testing::packGameBundle(bundle.string() + "/", archive);

  const auto names = entryNames(archive);
  ASSERT_FALSE(names.empty());
  // The first entry is the bundle folder itself, named by its last path component and ending in
  // "/".
  EXPECT_EQ(names.front(), "Thassarin.app/");
  for (const auto& name : names) EXPECT_TRUE(name.starts_with("Thassarin.app/")) << name;
  // An empty folder gets its own entry so that unzip recreates it.
  EXPECT_NE(std::find(names.begin(), names.end(), "Thassarin.app/Contents/Resources/Empty/"),
            names.end());

  unpack(archive, folder / "unpacked");
  const auto unpacked = folder / "unpacked" / "Thassarin.app";
  // The unpacked copy must give the same listing as the seal records for the original: names,
  // kinds, executable bits, hashes and link targets.
  EXPECT_TRUE(tools::listBundle(unpacked) == tools::listBundle(bundle));
  EXPECT_EQ(std::filesystem::status(unpacked / "Contents/Resources/tool").permissions(),
            std::filesystem::perms(0750));
  EXPECT_EQ(std::filesystem::read_symlink(unpacked / "Contents/Resources/Current"),
            "../MacOS/Thassarin");
  // The unpacked copy must still pass verification, so the seal survives the round trip.
  const auto verified = testing::runProgram(testing::builtProgram("thassarin-codesign"),
                                            {"--verify", "--deep", "--strict", unpacked.string()});
  EXPECT_EQ(verified.status, 0) << verified.err;
}

TEST_F(Pack, ReplacesAnOlderArchiveAndRefusesAFolderThatIsNoBundle) {
  const auto bundle = testing::makeGameBundle(folder.path(), "1.0.0");
  const auto archive = folder / "game.zip";
  // An existing file at the archive path is replaced, not appended to; the first entry proves the
  // result is a fresh zip.
  testing::writeText(archive, "an old archive");
  testing::packGameBundle(bundle, archive);
  EXPECT_EQ(entryNames(archive).front(), "Thassarin.app/");

  // A folder whose name lacks .app, which pack must refuse.
  std::filesystem::create_directory(folder / "Thassarin");
  const auto outcome = testing::runProgram(
      testing::builtProgram("thassarin-publish"),
      {"pack", (folder / "Thassarin").string(), (folder / "other.zip").string()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("must end in .app"), std::string::npos) << outcome.err;
  // The refusal writes no archive at all.
  EXPECT_FALSE(std::filesystem::exists(folder / "other.zip"));
}

TEST_F(Pack, TestArchivesHoldEntryNamesExactlyAsGiven) {
  // The first three names climb out, are absolute, or contain a doubled slash; writeZip must still
  // keep them as given.
  const std::vector<ZipEntry> entries = {
      {.name = "../x", .contents = "up"},
      {.name = "/abs/x", .contents = "absolute"},
      {.name = "a//b", .contents = "double"},
      {.name = "Thassarin.APP/", .kind = ZipEntry::Kind::folder},
      {.name = "Games/Thassarin.app/Contents/MacOS/Thassarin", .contents = "#!", .mode = 0755},
      {.name = "Games/Thassarin.app/Contents/Game",
       .contents = "MacOS/Thassarin",
       .kind = ZipEntry::Kind::link},
  };
  const auto archive = folder / "odd.zip";
  testing::writeZip(archive, entries);
  std::vector<std::string> expected;
  // writeZip must keep each name unchanged and in the order given.
  for (const auto& entry : entries) expected.push_back(entry.name);
  EXPECT_EQ(entryNames(archive), expected);

  // Only the safe entries, so that unzip restores them all.
  testing::writeZip(archive, {entries.begin() + 3, entries.end()});
  // Only the entries from index 3 on are written: the uppercase .APP folder, the executable and
  // the link.
  unpack(archive, folder / "out");
  const auto contents = folder / "out" / "Games/Thassarin.app/Contents";
  // unzip keeps the folder name's case as given.
  EXPECT_TRUE(std::filesystem::is_directory(folder / "out" / "Thassarin.APP"));
  EXPECT_EQ(std::filesystem::status(contents / "MacOS/Thassarin").permissions(),
            std::filesystem::perms(0755));
  EXPECT_EQ(std::filesystem::read_symlink(contents / "Game"), "MacOS/Thassarin");
}

TEST_F(Pack, FolderEntriesPlaceARealBundleAnywhereInAnArchive) {
  const auto bundle = testing::makeGameBundle(folder.path(), "1.0.0");
  const auto archive = folder / "nested.zip";
  // folderEntries describes the real bundle's contents under the prefix Games/Thassarin.app, so
  // the bundle can sit below the archive's top level.
  testing::writeZip(archive, testing::folderEntries(bundle, "Games/Thassarin.app"));
  unpack(archive, folder / "out");
  const auto unpacked = folder / "out" / "Games" / "Thassarin.app";
  EXPECT_TRUE(tools::listBundle(unpacked) == tools::listBundle(bundle));
}

}  // namespace
}  // namespace thassarin
