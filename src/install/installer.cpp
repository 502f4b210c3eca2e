#include "install/installer.h"

#include <system_error>

#include "app/settings.h"
#include "platform/files.h"
#include "release/version.h"

namespace thassarin {

Installer::Installer(std::filesystem::path root)
    : sourceURL(releaseURL), root_(std::move(root)) {}

std::filesystem::path Installer::app(std::string_view version) const {
  return root_ / "versions" / std::filesystem::path(version) / "Thassarin.app";
}

std::optional<Receipt> Installer::current() const {
  std::string bytes;
  try {
    bytes = readFile(root_ / "current.json");
  } catch (const std::filesystem::filesystem_error&) {
    return std::nullopt;
  }
  auto receipt = readReceipt(bytes);
  // The version check comes before any path is formed from it, so a hand-edited
  // receipt can never point outside "versions".
  if (!receipt || !versionParts(receipt->version)) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::exists(app(receipt->version) / "Contents" / "MacOS" / "Thassarin", error)) {
    return std::nullopt;
  }
  return receipt;
}

}  // namespace thassarin
