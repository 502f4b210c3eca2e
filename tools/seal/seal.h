// Sealing a bundle and verifying its seal.
//
// The seal is two files in the bundle's Contents/_CodeSignature folder:
//
//   seal      The listing of the bundle (see listing.h) as ASCII text in
//             one canonical form, whatever bytes the names hold. The first
//             line is "thassarin-seal 1". Then one line per entry, in byte
//             order of the path, each ended by a line feed:
//               folder PATH
//               file PATH executable|plain SHA256
//               link PATH TARGET
//             Fields are separated by one space. PATH (relative to the
//             bundle, "/" between levels, never empty, no "." or ".." piece)
//             and TARGET are written byte by byte: a byte from "!" to "~"
//             other than "%" stands for itself, every other byte (space, "%",
//             controls, bytes above 0x7E) is "%" and two uppercase
//             hexadecimal digits. So any name the file system allows has
//             exactly one written form, and no field holds a space or a
//             line break.
//   seal.sig  The Ed25519 signature of the exact bytes of "seal" under the
//             code-signing key: 64 bytes as 88 characters of standard base64,
//             nothing before or after.
//
// The seal covers everything in the bundle but these two files and their
// folder; anything else placed in that folder must be listed like any file.
// Verification requires the text to be in its canonical form, so one listing
// has exactly one signed text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/signing_key.h"
#include "seal/listing.h"

namespace thassarin::tools {

// The canonical text of a listing.
std::string writeSeal(const Listing& listing);

// The listing of a seal text, or none unless the text is exactly the
// canonical form of some listing.
std::optional<Listing> readSeal(std::string_view text);

// Lists the bundle, signs the listing with the key and writes both seal files,
// replacing an older seal. Throws std::runtime_error for a bundle that cannot
// be sealed (no Contents folder, a link leading outside, an entry of another
// kind) and filesystem_error for file failures.
void sealBundle(const std::filesystem::path& bundle, const SigningKey& key);

// Every reason why the bundle does not carry a valid seal under the raw
// 32-byte Ed25519 public key, one short line each (paths and link targets
// written as in the seal, so that no name can break a line); empty when the seal is
// present, signed by that key, and the bundle holds exactly what it lists
// with no link leading outside. Throws filesystem_error when the bundle
// cannot be read.
std::vector<std::string> sealProblems(const std::filesystem::path& bundle,
                                      std::string_view publicKey);

}  // namespace thassarin::tools
