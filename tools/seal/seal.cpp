/*
 * Writes, reads and checks the seal text. sealBundle lists the bundle, refuses links leading
 * outside, then writes the canonical text and its base64 signature. sealProblems checks the folder
 * layout, verifies the signature over the raw text before parsing it, and only then compares the
 * sealed listing with a fresh listing of the bundle. readSeal accepts only text that writeSeal
 * would produce again.
 */
#include "seal/seal.h"

#include <cerrno>
#include <stdexcept>

#include <sys/stat.h>

#include "platform/files.h"
#include "release/base64.h"
#include "release/ed25519.h"

namespace thassarin::tools {
namespace {

constexpr std::string_view header = "thassarin-seal 1\n";
constexpr mode_t folderKind = S_IFDIR;
constexpr mode_t fileKind = S_IFREG;

// Printable ASCII without space. "%" is excluded because it starts an escape.
bool plainByte(unsigned char byte) { return byte >= '!' && byte <= '~' && byte != '%'; }

// For example, "a b%" becomes "a%20b%25", and a byte 0xE9 becomes "%E9".
std::string encoded(std::string_view bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (plainByte(byte)) {
      text += c;
    } else {
      text += '%';
      text += hex[byte >> 4];
      text += hex[byte & 0x0F];
    }
  }
  return text;
}

// Accepts only uppercase hex digits after "%". A spelling such as %41 for A decodes here but is
// refused later by readSeal's rewrite check.
std::optional<std::string> decoded(std::string_view text) {
  std::string bytes;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] != '%') {
      bytes += text[index];
      continue;
    }
    // Needs two characters after the "%". In "a%4" the index 1 plus 2 reaches the size 3, so the
    // text is rejected.
    if (index + 2 >= text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t offset = 1; offset <= 2; ++offset) {
      const char digit = text[index + offset];
      if (digit >= '0' && digit <= '9') {
        value = value * 16 + (digit - '0');
      } else if (digit >= 'A' && digit <= 'F') {
        value = value * 16 + (digit - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    bytes += static_cast<char>(value);
    index += 2;
  }
  return bytes;
}

// Splits at every single space with no merging, so a doubled space yields an empty field that
// fails later checks.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = line.find(' ', start);
    result.push_back(line.substr(start, space - start));
    if (space == std::string_view::npos) return result;
    start = space + 1;
  }
}

// Rejects any empty piece, so a leading, trailing or doubled slash fails, as do "." and ".."
// pieces.
bool wellFormedPath(std::string_view path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string_view piece = path.substr(start, slash - start);
    if (piece.empty() || piece == "." || piece == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool hexDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::optional<std::pair<std::string, SealEntry>> readLine(std::string_view line) {
  const auto parts = fields(line);
  SealEntry entry;
  // fields always returns at least one part, so parts[0] is safe. Each kind is matched with its
  // exact field count.
  if (parts[0] == "folder" && parts.size() == 2) {
    entry.kind = SealEntry::Kind::folder;
  } else if (parts[0] == "file" && parts.size() == 4 &&
             (parts[2] == "executable" || parts[2] == "plain") && hexDigest(parts[3])) {
    entry.kind = SealEntry::Kind::file;
    entry.executable = parts[2] == "executable";
    entry.sha256 = parts[3];
  } else if (parts[0] == "link" && parts.size() == 3) {
    entry.kind = SealEntry::Kind::link;
    auto target = decoded(parts[2]);
    if (!target || target->empty()) return std::nullopt;
    entry.target = std::move(*target);
  } else {
    return std::nullopt;
  }
  auto path = decoded(parts[1]);
  if (!path || !wellFormedPath(*path)) return std::nullopt;
  return std::pair{std::move(*path), std::move(entry)};
}

// The kind of thing at the path, without following a link there.
std::optional<mode_t> kindAt(const std::filesystem::path& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) {
    // A missing path, or a non-folder on the way to it, counts as absent. Any other failure
    // throws.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throwFileError("cannot examine", path, errno);
  }
  return status.st_mode & S_IFMT;
}

std::string describe(const SealEntry& entry) {
  switch (entry.kind) {
    case SealEntry::Kind::folder:
      return "a folder";
    case SealEntry::Kind::file:
      return entry.executable ? "an executable file" : "a file";
    case SealEntry::Kind::link:
      return "a link to " + encoded(entry.target);
  }
  return {};
}

// Called only for entries that differ. When kind, target and digest all match, the executable bit
// must be what differs.
std::string change(const SealEntry& sealed, const SealEntry& found) {
  if (sealed.kind != found.kind || sealed.target != found.target) {
    return "is " + describe(found) + ", sealed as " + describe(sealed);
  }
  if (sealed.sha256 != found.sha256) return "has changed contents";
  return found.executable ? "has become executable" : "is no longer executable";
}

}  // namespace

std::string writeSeal(const Listing& listing) {
  std::string text(header);
  for (const auto& [path, entry] : listing) {
    switch (entry.kind) {
      case SealEntry::Kind::folder:
        text += "folder " + encoded(path);
        break;
      case SealEntry::Kind::file:
        text += "file " + encoded(path) + (entry.executable ? " executable " : " plain ") +
                entry.sha256;
        break;
      case SealEntry::Kind::link:
        text += "link " + encoded(path) + " " + encoded(entry.target);
        break;
    }
    text += '\n';
  }
  return text;
}

std::optional<Listing> readSeal(std::string_view text) {
  if (!text.starts_with(header)) return std::nullopt;
  Listing listing;
  std::size_t start = header.size();
  // Every line, the last one included, must end with a line feed.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;
    auto entry = readLine(text.substr(start, end - start));
    if (!entry) return std::nullopt;
    // insert keeps the first of two duplicate paths, and the rewrite below then differs from the
    // text, so duplicates fail.
    listing.insert(std::move(*entry));
    start = end + 1;
  }
  // Order, duplicates and the spelling of every byte: only the canonical text
  // of what was read is accepted.
  if (writeSeal(listing) != text) return std::nullopt;
  return listing;
}

void sealBundle(const std::filesystem::path& bundle, const SigningKey& key) {
  // kindAt does not follow links, so a Contents that is a link to a folder is refused.
  if (kindAt(bundle / "Contents") != folderKind) {
    throw std::runtime_error("not a bundle (no Contents folder): " + bundle.string());
  }
  const Listing listing = listBundle(bundle);
  // All checks finish before anything is written, so a refused bundle keeps any older seal
  // untouched.
  const auto outside = linksLeadingOutside(listing);
  if (!outside.empty()) {
    throw std::runtime_error("link leads outside the bundle: " + encoded(outside.front()) + " -> " +
                             encoded(listing.at(outside.front()).target));
  }

  const std::filesystem::path folder = bundle / sealFolderPath;
  const auto existing = kindAt(folder);
  if (!existing) {
    std::filesystem::create_directory(folder);
  } else if (existing != folderKind) {
    throw std::runtime_error("not a folder: " + folder.string());
  }
  const std::string text = writeSeal(listing);
  // The seal is written before its signature. If the second write fails, the old signature no
  // longer matches the new text and verification fails.
  writeFileAtomically(bundle / sealPath, text);
  writeFileAtomically(bundle / sealSignaturePath, encodeBase64(key.sign(text)));
}

std::vector<std::string> sealProblems(const std::filesystem::path& bundle,
                                      std::string_view publicKey) {
  std::error_code error;
  // The error_code form keeps a missing or unreadable bundle from throwing; both are reported as
  // not a folder.
  if (!std::filesystem::is_directory(bundle, error)) return {"not a folder"};
  for (const char* path : {"Contents", sealFolderPath}) {
    if (kindAt(bundle / path) != folderKind) return {std::string("not sealed: no folder ") + path};
  }
  for (const char* path : {sealPath, sealSignaturePath}) {
    const auto kind = kindAt(bundle / path);
    if (!kind) return {std::string("not sealed: no ") + path};
    if (kind != fileKind) return {std::string("not a regular file: ") + path};
  }

  const std::string text = readFile(bundle / sealPath);
  const auto signature = decodeBase64(readFile(bundle / sealSignaturePath));
  // Verifying the raw bytes before calling readSeal means only signed text is ever parsed.
  if (!signature || !verifyEd25519(publicKey, *signature, text)) {
    return {"the seal is not signed by the code-signing key"};
  }
  const auto sealed = readSeal(text);
  if (!sealed) return {"the seal is signed but malformed"};

  std::vector<std::string> problems;
  // Links are judged from the sealed listing, so they are reported even when the bundle on disk
  // has changed.
  for (const auto& path : linksLeadingOutside(*sealed)) {
    problems.push_back("link leads outside the bundle: " + encoded(path) + " -> " +
                       encoded(sealed->at(path).target));
  }
  const Listing found = listBundle(bundle);
  // Merges the two path-sorted maps: a path only in the seal is missing, one only on disk is not
  // sealed, and one in both is compared. For sealed a, c and found a, b: a matches, b is not
  // sealed and c is missing.
  auto expected = sealed->begin();
  auto actual = found.begin();
  while (expected != sealed->end() || actual != found.end()) {
    if (actual == found.end() || (expected != sealed->end() && expected->first < actual->first)) {
      problems.push_back("missing: " + encoded(expected->first));
      ++expected;
    } else if (expected == sealed->end() || actual->first < expected->first) {
      problems.push_back("not sealed: " + encoded(actual->first));
      ++actual;
    } else {
      if (expected->second != actual->second) {
        problems.push_back("changed: " + encoded(actual->first) + " " +
                           change(expected->second, actual->second));
      }
      ++expected;
      ++actual;
    }
  }
  return problems;
}

}  // namespace thassarin::tools
