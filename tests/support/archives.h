// Zip archives with any entries at all, for tests of archive handling.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace thassarin::testing {

struct ZipEntry {
  enum class Kind { file, folder, link };
  std::string name{};      // stored exactly as given: "../x", "/abs/x", "a//b" stay so
  std::string contents{};  // a file's bytes, or a link's target
  Kind kind = Kind::file;
  std::uint32_t mode = 0644;  // permission bits of a file or folder
};

// Writes a zip archive holding exactly these entries, in this order, with
// Unix modes and links the way unzip restores them (no entries: an empty
// archive). Replaces the file.
void writeZip(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries);

// Entries for the folder itself (named prefix + "/") and everything below it
// (prefix + "/" + relative path), with their modes and link targets: a real
// bundle placed anywhere in an archive, e.g. prefix "Games/Thassarin.app".
std::vector<ZipEntry> folderEntries(const std::filesystem::path& folder, const std::string& prefix);

}  // namespace thassarin::testing
