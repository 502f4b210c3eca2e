/*
 * Builds a random version 4 UUID from 16 bytes of OpenSSL's RAND_bytes and formats it as uppercase
 * hexadecimal.
 */
#include "platform/uuid.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include <openssl/rand.h>

namespace thassarin {

std::string newUUID() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("the system's random number generator failed");
  }
  // Fixing the version nibble and the variant bits leaves 122 random bits.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string text;
  text.reserve(36);
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping of hex digits.
    if (index == 4 || index == 6 || index == 8 || index == 10) text.push_back('-');
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", bytes[index]);
    text.append(pair, 2);
  }
  return text;
}

}  // namespace thassarin
