/*
 * Builds zip archives for tests. writeZip passes each entry to a ZipWriter according to its kind,
 * with one fixed timestamp so that equal entry lists give equal bytes, and it handles an empty
 * list separately. folderEntries turns a real folder into such a list, with its permission bits
 * and link targets, ready for writeZip.
 */
#include "support/archives.h"

#include <stdexcept>

#include "platform/files.h"
#include "seal/walk.h"
#include "zip/zip_writer.h"

namespace thassarin::testing {
namespace {

// A fixed time (2021-01-01), so that the same entries give the same bytes.
constexpr std::time_t entryTime = 1609459200;

}  // namespace

void writeZip(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries) {
  if (entries.empty()) {
    // libzip writes no file for an archive without entries; an empty archive
    // is its end record alone.
    writeFileAtomically(archive, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    return;
  }
  // Entries are added in the given order; close() finishes the archive after the last one.
  tools::ZipWriter writer(archive);
  for (const auto& entry : entries) {
    switch (entry.kind) {
      case ZipEntry::Kind::file:
        writer.addBytes(entry.name, entry.contents, entry.mode, entryTime);
        break;
      case ZipEntry::Kind::folder:
        writer.addFolder(entry.name, entry.mode, entryTime);
        break;
      // A link takes no mode; its contents field is the target text.
      case ZipEntry::Kind::link:
        writer.addLink(entry.name, entry.contents, entryTime);
        break;
    }
  }
  writer.close();
}

std::vector<ZipEntry> folderEntries(const std::filesystem::path& folder,
                                    const std::string& prefix) {
  // The top folder's mode comes from std::filesystem and each item's from its stat st_mode. Both
  // are masked with 07777, which keeps only the permission, setuid, setgid and sticky bits.
  const auto permissions =
      static_cast<std::uint32_t>(std::filesystem::status(folder).permissions());
  std::vector<ZipEntry> entries{
      {.name = prefix + "/", .kind = ZipEntry::Kind::folder, .mode = permissions & 07777}};
  // Each item's relative path is joined under prefix, and folders get a trailing slash, which is
  // how zip marks a directory.
  tools::walkBundle(folder, [&](const tools::BundleItem& item) {
    const std::string name = prefix + "/" + item.path;
    const auto mode = static_cast<std::uint32_t>(item.status.st_mode & 07777);
    if (S_ISDIR(item.status.st_mode)) {
      entries.push_back({.name = name + "/", .kind = ZipEntry::Kind::folder, .mode = mode});
    } else if (S_ISREG(item.status.st_mode)) {
      entries.push_back({.name = name, .contents = readFile(item.location), .mode = mode});
    } else if (S_ISLNK(item.status.st_mode)) {
      entries.push_back({.name = name,
                         .contents = std::filesystem::read_symlink(item.location).string(),
                         .kind = ZipEntry::Kind::link});
    } else {
      // Anything other than a folder, a regular file or a link, such as a socket or a device,
      // stops the whole listing with an exception.
      throw std::runtime_error("cannot put into an archive: " + item.location.string());
    }
  });
  return entries;
}

}  // namespace thassarin::testing
