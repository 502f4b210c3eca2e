#include "transfer/bundle_validation.h"

#include "app/settings.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "release/update_error.h"
#include "transfer/command.h"
#include "transfer/property_list.h"

namespace thassarin {
namespace {

constexpr const char* versionMismatch = "게임 파일의 버전이 일치하지 않습니다.";

}  // namespace

void validateApp(const std::filesystem::path& bundle, std::string_view version) {
  const std::filesystem::path infoPlist = bundle / "Contents" / "Info.plist";
  const PropertyList info = readPropertyList(readFile(infoPlist), infoPlist);

  if (dictionaryText(info.get(), "CFBundleIdentifier") != gameBundleID ||
      dictionaryText(info.get(), "CFBundleShortVersionString") != version ||
      dictionaryText(info.get(), "CFBundleExecutable") != std::string_view("Thassarin")) {
    throw UpdateError(versionMismatch);
  }

  // The signature tool is installed beside the launcher, in the build tree and
  // once installed alike, and is started by its absolute path.
  run((executableFolder() / "thassarin-codesign").string(),
      {"--verify", "--deep", "--strict", bundle.string()});
}

}  // namespace thassarin
