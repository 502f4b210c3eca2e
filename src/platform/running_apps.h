// Which application bundles have a running process.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace thassarin {

// The bundle an executable belongs to: NAME.app when the executable lies
// directly inside NAME.app/Contents/MacOS/. None for any other path.
std::optional<std::filesystem::path> bundleOfExecutable(const std::filesystem::path& executable);

// True when some process visible in /proc runs an executable of a bundle whose
// Info.plist CFBundleIdentifier is exactly this text. Processes whose
// executable or Info.plist cannot be read are skipped; never throws for them.
bool applicationRunning(std::string_view bundleIdentifier);

}  // namespace thassarin
