#pragma once

#include <string>

namespace thassarin {

// A new random (version 4) UUID in canonical form: 36 characters, uppercase
// hexadecimal in groups of 8, 4, 4, 4 and 12 joined by "-".
std::string newUUID();

}  // namespace thassarin
