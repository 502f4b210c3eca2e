/*
 * Builds a bundle's listing from walkBundle and checks where its links lead, using only the
 * listing and not the disk. staysInside walks a target piece by piece over a stack of folder
 * names. Whenever the path so far names a link in the listing, it replaces that name with the
 * link's own target, and one hop count is shared across the whole chain.
 */
#include "seal/listing.h"

#include <stdexcept>
#include <string_view>

#include "seal/walk.h"
#include "transfer/digest.h"

namespace thassarin::tools {
namespace {

// The number of links Linux follows while resolving one path (ELOOP).
constexpr int maximumLinkHops = 40;

// Splits on slashes and drops empty pieces, so "a//b/" gives a and b, and an empty text gives
// none.
std::vector<std::string> pieces(std::string_view text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('/', start), text.size());
    if (end > start) result.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string path;
  for (const auto& part : parts) {
    if (!path.empty()) path += '/';
    path += part;
  }
  return path;
}

// Resolves target from the folder `at` (a stack of names below the bundle's
// top), following links of the listing. False when the path leaves the bundle.
bool staysInside(const Listing& listing, std::vector<std::string>& at, std::string_view target,
                 int& hops) {
  if (target.starts_with('/')) return false;
  for (const auto& piece : pieces(target)) {
    if (piece == ".") continue;
    if (piece == "..") {
      // A ".." at the top would climb out of the bundle. For a link Contents/A to ../../x, at
      // starts as [Contents]; the first .. empties it and the second returns false.
      if (at.empty()) return false;
      at.pop_back();
      continue;
    }
    at.push_back(piece);
    const auto found = listing.find(joined(at));
    if (found != listing.end() && found->second.kind == SealEntry::Kind::link) {
      if (++hops > maximumLinkHops) return false;
      at.pop_back();
      // Resolves the inner link's target from its own folder. On return, at holds where that chain
      // ends, and the outer target continues from there.
      if (!staysInside(listing, at, found->second.target, hops)) return false;
    }
  }
  return true;
}

}  // namespace

Listing listBundle(const std::filesystem::path& bundle) {
  Listing listing;
  walkBundle(bundle, [&](const BundleItem& item) {
    // Leaving out the seal's own paths lets one listing match both before and after the seal files
    // exist.
    if (item.path == sealFolderPath || item.path == sealPath || item.path == sealSignaturePath) {
      return;
    }
    SealEntry entry;
    const mode_t mode = item.status.st_mode;
    if (S_ISDIR(mode)) {
      entry.kind = SealEntry::Kind::folder;
    } else if (S_ISREG(mode)) {
      entry.kind = SealEntry::Kind::file;
      entry.executable = (mode & S_IXUSR) != 0;
      entry.sha256 = digest(item.location);
    } else if (S_ISLNK(mode)) {
      entry.kind = SealEntry::Kind::link;
      entry.target = std::filesystem::read_symlink(item.location).string();
    } else {
      throw std::runtime_error("neither a folder, a file nor a symbolic link: " + item.path);
    }
    listing.emplace(item.path, std::move(entry));
  });
  return listing;
}

std::vector<std::string> linksLeadingOutside(const Listing& listing) {
  std::vector<std::string> outside;
  for (const auto& [path, entry] : listing) {
    if (entry.kind != SealEntry::Kind::link) continue;
    std::vector<std::string> at = pieces(path);
    at.pop_back();
    int hops = 0;
    if (!staysInside(listing, at, entry.target, hops)) outside.push_back(path);
  }
  return outside;
}

}  // namespace thassarin::tools
