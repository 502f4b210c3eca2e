// The game-bundle contract: identity, version and executable in Info.plist,
// and a valid seal checked by the bundle-signature tool.
#pragma once

#include <filesystem>
#include <string_view>

namespace thassarin {

// Returns when the bundle's Contents/Info.plist names gameBundleID, exactly
// the given version and the executable "Thassarin", and the signature tool
// accepts the bundle. Throws filesystem_error when Info.plist cannot be read,
// the property-list error when it does not parse, UpdateError
// "게임 파일의 버전이 일치하지 않습니다." for a wrong or missing key, and run()'s
// errors for the signature check. Changes nothing on disk.
void validateApp(const std::filesystem::path& bundle, std::string_view version);

}  // namespace thassarin
