/*
 * Text-only rules for the update path: reading a minimum system version, forming the manifest URL
 * that changes every minute, and screening an archive listing. pieces() splits at a separator and
 * drops empty parts; both requiredSystem() and safeEntryNames() build on it.
 */
#include "install/requirements.h"

#include <charconv>
#include <vector>

#include "release/url.h"

namespace thassarin {
namespace {

// Splits at every separator, dropping empty pieces.
std::vector<std::string_view> pieces(std::string_view text, char separator) {
  std::vector<std::string_view> result;
  std::size_t start = 0;
  // The <= takes the piece after the last separator; for "a.b", start goes 0, 2, 4 and the loop
  // stops.
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// ASCII digits with an optional leading sign and nothing else, within 64 bits.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
  // from_chars takes a leading '-' but no '+', so '+' is stripped here; the digit check keeps
  // "+-5" from reading as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SystemVersion> requiredSystem(std::string_view minimumOS) {
  std::vector<std::int64_t> numbers;
  for (const std::string_view piece : pieces(minimumOS, '.')) {
    // A piece that does not read is dropped rather than failing the whole text, so "14.x.2" gives
    // 14.2.0.
    if (const auto number = wholeNumber(piece)) numbers.push_back(*number);
  }
  if (numbers.size() < 2) return std::nullopt;
  return SystemVersion{numbers[0], numbers[1], numbers.size() > 2 ? numbers[2] : 0};
}

std::optional<std::string> manifestRequestURL(std::string_view sourceURL,
                                              std::int64_t secondsSince1970) {
  auto url = Url::parse(sourceURL);
  // Integer division gives whole minutes; for example, 119 seconds gives check=1.
  if (!url || !url->replaceQuery("check=" + std::to_string(secondsSince1970 / 60))) {
    return std::nullopt;
  }
  return url->text();
}

bool safeEntryNames(std::string_view listing) {
  for (const std::string_view line : pieces(listing, '\n')) {
    // pieces() drops empty lines, so every line has a first character.
    if (line.front() == '/') return false;
    for (const std::string_view piece : pieces(line, '/')) {
      // Only a whole piece equal to ".." counts, so "a/..b" passes and "a/../b" does not.
      if (piece == "..") return false;
    }
  }
  return true;
}

}  // namespace thassarin
