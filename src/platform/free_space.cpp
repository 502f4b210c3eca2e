/*
 * Reports the bytes available via statvfs, saturating at the largest int64 instead of overflowing.
 */
#include "platform/free_space.h"

#include <cerrno>
#include <limits>

#include <sys/statvfs.h>

#include "platform/files.h"

namespace thassarin {

std::int64_t freeSpace(const std::filesystem::path& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) throwFileError("cannot read free space", path, errno);
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const std::uint64_t unit = info.f_frsize;
  // Dividing instead of multiplying tests for overflow without causing it: with a 4096-byte unit,
  // any f_bavail above (2^63−1)/4096 saturates. A zero unit skips the test and yields 0.
  if (unit != 0 && info.f_bavail > largest / unit) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(info.f_bavail * unit);
}

}  // namespace thassarin
