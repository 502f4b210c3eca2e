#include "release/version.h"

namespace thassarin {

// Every accepted piece is made of ASCII digits only, so checking bytes gives
// the same answers as checking user-perceived characters: a digit carrying a
// combining mark, a fullwidth digit or any other non-ASCII character fails the
// digit test whichever way characters are counted.
std::optional<VersionParts> versionParts(std::string_view text) {
  VersionParts parts{};
  std::size_t index = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view piece =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (index == parts.size() || piece.empty() || piece.size() > 6) return std::nullopt;
    int value = 0;
    for (const char character : piece) {
      if (character < '0' || character > '9') return std::nullopt;
      value = value * 10 + (character - '0');
    }
    parts[index++] = value;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (index != parts.size()) return std::nullopt;
  return parts;
}

bool newer(std::string_view a, std::string_view b) {
  const auto left = versionParts(a);
  if (!left) return false;
  const auto right = versionParts(b);
  if (!right) return false;
  return *left > *right;
}

}  // namespace thassarin
