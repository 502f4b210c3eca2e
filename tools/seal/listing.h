// What a seal records of a bundle: every folder, every file with its SHA-256
// and executable bit, every symbolic link with its target.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace thassarin::tools {

// Where a bundle's seal lives, relative to the bundle. These three paths are
// the only ones a listing leaves out.
inline constexpr const char* sealFolderPath = "Contents/_CodeSignature";
inline constexpr const char* sealPath = "Contents/_CodeSignature/seal";
inline constexpr const char* sealSignaturePath = "Contents/_CodeSignature/seal.sig";

struct SealEntry {
  enum class Kind { folder, file, link };
  Kind kind = Kind::folder;
  bool executable = false;  // files: the owner's execute bit
  std::string sha256{};     // files: SHA-256 of the contents, lowercase hexadecimal
  std::string target{};     // links: the target exactly as stored in the link

  bool operator==(const SealEntry&) const = default;
};

// Entries by their path relative to the bundle ("/" between levels).
using Listing = std::map<std::string, SealEntry>;

// Lists everything below the bundle except the seal's own folder and files.
// Throws std::runtime_error for an entry that is neither a folder, a regular
// file nor a symbolic link (a device, a pipe, a socket), and filesystem_error
// when something cannot be read.
Listing listBundle(const std::filesystem::path& bundle);

// The links of the listing that lead outside the bundle: an absolute target,
// or a relative one that climbs above the bundle's top folder once every link
// it passes through inside the bundle is followed as the system would (so a
// chain of links cannot climb out either). A chain longer than the system
// follows counts as leading outside. In path order.
std::vector<std::string> linksLeadingOutside(const Listing& listing);

}  // namespace thassarin::tools
