/*
 * Turns a caught exception into the one line that a failing test mode prints. An UpdateError
 * becomes its text in escaped, double-quoted form, and any other error becomes its what().
 * quoted() keeps that line single even when the text holds line breaks or other control
 * characters.
 */
#include "app/error_path.h"

#include <cstdio>

#include "release/update_error.h"

namespace thassarin {

std::string quoted(std::string_view text) {
  std::string result = "\"";
  for (const char character : text) {
    switch (character) {
      case '"': result += "\\\""; break;
      case '\\': result += "\\\\"; break;
      case '\n': result += "\\n"; break;
      case '\r': result += "\\r"; break;
      case '\t': result += "\\t"; break;
      case '\0': result += "\\0"; break;
      default: {
        const auto code = static_cast<unsigned char>(character);
        if (code < 0x20 || code == 0x7F) {
          char escape[16];
          std::snprintf(escape, sizeof escape, "\\u{%X}", code);
          result += escape;
        } else {
          result.push_back(character);
        }
      }
    }
  }
  result.push_back('"');
  return result;
}

std::string diagnostic(const std::exception& error) {
  if (const auto* update = dynamic_cast<const UpdateError*>(&error)) {
    return "UpdateError(text: " + quoted(update->text()) + ")";
  }
  return error.what();
}

}  // namespace thassarin
