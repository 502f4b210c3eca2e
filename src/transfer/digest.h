// SHA-256 of a whole file.
#pragma once

#include <filesystem>
#include <string>

namespace thassarin {

// The SHA-256 of the file's contents as 64 lowercase hexadecimal characters.
// Reads the file in 1 MiB blocks, so memory stays bounded for any size.
// Throws std::filesystem::filesystem_error when the file cannot be opened or read.
std::string digest(const std::filesystem::path& file);

}  // namespace thassarin
