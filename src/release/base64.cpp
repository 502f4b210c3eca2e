/*
 * Converts between bytes and padded standard base64, three bytes to four characters. A table built
 * at compile time maps each byte to its 6-bit value, or -1 outside the alphabet. Decoding checks
 * the characters, the padding and the leftover bits of each group.
 */
#include "release/base64.h"

#include <array>
#include <cstdint>

namespace thassarin {
namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeValues() {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t index = 0; index < alphabet.size(); ++index) {
    values[static_cast<unsigned char>(alphabet[index])] = static_cast<std::int8_t>(index);
  }
  return values;
}

constexpr std::array<std::int8_t, 256> values = makeValues();

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t group = 0; group < text.size(); group += 4) {
    const bool last = group + 4 == text.size();
    std::size_t padding = 0;
    if (last) {
      // Only the final group may carry padding: "xx==" drops two characters and "xxx=" one. An '='
      // anywhere else maps to -1 in the table and is refused.
      if (text[group + 3] == '=') padding = text[group + 2] == '=' ? 2 : 1;
    }
    std::uint32_t bits = 0;
    for (std::size_t offset = 0; offset < 4 - padding; ++offset) {
      const std::int8_t value = values[static_cast<unsigned char>(text[group + offset])];
      if (value < 0) return std::nullopt;
      bits = (bits << 6) | static_cast<std::uint32_t>(value);
    }
    // Shifting by the missing sextets aligns a padded group as if it had four characters, so its
    // bytes sit at bits 23–16, 15–8 and 7–0.
    bits <<= 6 * padding;
    // Bits that the padding drops must be zero, or two texts would give one result.
    if ((padding == 1 && (bits & 0xFF) != 0) || (padding == 2 && (bits & 0xFFFF) != 0)) {
      return std::nullopt;
    }
    // Example: "TQ==" gives sextets 19 and 16, which become 0x4D0000 after the shift, one byte
    // 'M'. "TR==" leaves 0x1000 in the low 16 bits and is refused.
    bytes.push_back(static_cast<char>((bits >> 16) & 0xFF));
    if (padding < 2) bytes.push_back(static_cast<char>((bits >> 8) & 0xFF));
    if (padding < 1) bytes.push_back(static_cast<char>(bits & 0xFF));
  }
  return bytes;
}

std::string encodeBase64(std::string_view bytes) {
  std::string text;
  // Each started group of three bytes gives four characters: 5 bytes make (5+2)/3*4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t index = 0; index < bytes.size(); index += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - index);
    std::uint32_t bits = 0;
    for (std::size_t offset = 0; offset < 3; ++offset) {
      const auto byte = offset < count ? static_cast<unsigned char>(bytes[index + offset]) : 0U;
      bits = (bits << 8) | byte;
    }
    for (std::size_t offset = 0; offset < 4; ++offset) {
      // A group of count bytes yields count+1 data characters, read from the zero-filled bits
      // above; the rest are '='.
      text.push_back(offset <= count ? alphabet[(bits >> (18 - 6 * offset)) & 0x3F] : '=');
    }
  }
  return text;
}

}  // namespace thassarin
