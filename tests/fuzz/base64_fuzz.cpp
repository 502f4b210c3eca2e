// Any accepted text is the one canonical encoding of what it decodes to, and
// any bytes survive a round trip.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "release/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto decoded = thassarin::decodeBase64(input)) {
    if (thassarin::encodeBase64(*decoded) != input) std::abort();
  }
  if (thassarin::decodeBase64(thassarin::encodeBase64(input)) != input) std::abort();
  return 0;
}
