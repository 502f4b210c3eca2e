#include "platform/system_version.h"

#include <cerrno>
#include <system_error>

#include <sys/utsname.h>

namespace thassarin {

SystemVersion parseKernelRelease(std::string_view release) {
  SystemVersion version{0, 0, 0};
  std::size_t index = 0;
  for (std::int64_t& number : version) {
    while (index < release.size() && release[index] >= '0' && release[index] <= '9' &&
           number < 1'000'000'000) {
      number = number * 10 + (release[index] - '0');
      ++index;
    }
    // Only a dot right after the digits leads to the next number; "0-27-amd64" ends here.
    if (index >= release.size() || release[index] != '.') break;
    ++index;
  }
  return version;
}

SystemVersion runningSystemVersion() {
  utsname names{};
  if (::uname(&names) != 0) throw std::system_error(errno, std::generic_category(), "uname");
  return parseKernelRelease(names.release);
}

}  // namespace thassarin
