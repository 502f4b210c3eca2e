#pragma once

#include <cstdint>
#include <filesystem>

namespace thassarin {

// Bytes available to this user on the file system that holds the path
// (statvfs: f_bavail × f_frsize). Throws filesystem_error.
std::int64_t freeSpace(const std::filesystem::path& path);

}  // namespace thassarin
