// The update check and decision: from the install root's state and the signed
// manifest to "keep the active version" or "install the manifest's".
#include <chrono>

#include "install/installer.h"
#include "install/requirements.h"
#include "install/staging.h"
#include "platform/files.h"
#include "platform/free_space.h"
#include "platform/system_version.h"
#include "release/manifest.h"
#include "release/update_error.h"
#include "release/version.h"
#include "transfer/network.h"

namespace thassarin {
namespace {

std::int64_t secondsSince1970() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void requireSystem(const Release& release) {
  const auto required = requiredSystem(release.minimumOS);
  if (!required || runningSystemVersion() < *required) {
    throw UpdateError("이 버전은 macOS " + release.minimumOS + " 이상이 필요합니다.");
  }
}

}  // namespace

void Installer::say(const std::string& status, std::optional<double> fraction) const {
  if (report) report(status, fraction);
}

std::filesystem::path Installer::update() {
  std::filesystem::create_directories(root_);
  sweepStaging(root_);
  const StagingFolder staging(root_);

  say("새 버전을 확인하고 있어요…", std::nullopt);
  const auto request = manifestRequestURL(sourceURL, secondsSince1970());
  if (!request) throw UpdateError("업데이트 주소가 올바르지 않습니다.");
  const auto manifestFile = staging.path() / "release.json";
  Network().fetch(*request, manifestFile, manifestSizeBound, nullptr);

  const auto release = authenticated(readFile(manifestFile));
  if (!release) {
    throw UpdateError("업데이트의 발행자를 확인하지 못했습니다. 기존 게임은 그대로 유지됩니다.");
  }
  // Before the receipt is looked at: a build this system cannot run is never
  // confirmed as the one to open, even when it is already installed.
  requireSystem(*release);

  if (const auto receipt = current(); receipt && !newer(release->version, receipt->version)) {
    if (receipt->version == release->version && receipt->sha256 != release->sha256) {
      throw UpdateError("같은 버전의 파일 정보가 변경되었습니다. 업데이트를 중단했습니다.");
    }
    const auto bundle = app(receipt->version);
    validateApp(bundle, receipt->version);
    say("최신 설치본을 실행합니다 · v" + receipt->version, 1.0);
    return bundle;
  }

  // The archive, its unpacked copy and the installed bundle all land on this volume.
  if (freeSpace(root_) <= 4 * release->size) {
    throw UpdateError("업데이트를 위해 저장 공간을 확보해 주세요. 기존 게임은 유지됩니다.");
  }
  return install(*release, staging.path());
}

}  // namespace thassarin
