// Standard base64 (RFC 4648, "+" and "/", "=" padding), read strictly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace thassarin {

// The decoded bytes, or none unless the text is a whole number of four-character
// groups of the standard alphabet with correct padding. Blanks, line breaks,
// the URL-safe alphabet and padding in the middle are all refused, and so are
// unused bits that are not zero, so each byte string has one accepted text.
std::optional<std::string> decodeBase64(std::string_view text);

// The standard padded text of the bytes, without line breaks.
std::string encodeBase64(std::string_view bytes);

}  // namespace thassarin
