// The version of the running operating system: the kernel's release.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace thassarin {

using SystemVersion = std::array<std::int64_t, 3>;

// Reads major.minor.patch from a kernel release such as "6.1.0-27-amd64": the
// leading digits of the first three dot-separated pieces, 0 where a piece is
// missing or starts with no digit.
SystemVersion parseKernelRelease(std::string_view release);

// The running kernel's version (uname).
SystemVersion runningSystemVersion();

}  // namespace thassarin
