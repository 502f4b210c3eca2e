// The installing stage: download the archive, prove it against the signed size
// and digest, unpack it, validate the one bundle in it, place it beside the
// other versions and switch the receipt to it. The receipt switch is the one
// commit point; before it, the previous version stays active whatever fails.
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "install/installer.h"
#include "install/requirements.h"
#include "platform/files.h"
#include "release/update_error.h"
#include "transfer/command.h"
#include "transfer/digest.h"
#include "transfer/network.h"

namespace thassarin {
namespace {

constexpr const char* unzipTool = "/usr/bin/unzip";

[[noreturn]] void damaged() {
  throw UpdateError("다운로드한 파일이 손상되었습니다. 다시 실행하면 새로 받습니다.");
}

// The one entry of the unpacked top level whose extension is exactly "app".
std::filesystem::path onlyBundle(const std::filesystem::path& unpacked) {
  std::optional<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(unpacked)) {
    if (entry.path().extension() != ".app") continue;
    if (found) throw UpdateError("설치할 게임 파일을 찾지 못했습니다.");
    found = entry.path();
  }
  if (!found) throw UpdateError("설치할 게임 파일을 찾지 못했습니다.");
  return *found;
}

// Puts everything written so far on the root's file system on disk, so that a
// receipt written after it never names a bundle whose files a power cut lost.
void flushFileSystem(const std::filesystem::path& root) {
  const FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) throwFileError("cannot open folder", root, errno);
  if (::syncfs(folder.get()) != 0) throwFileError("cannot flush file system", root, errno);
}

}  // namespace

std::filesystem::path Installer::install(const Release& release,
                                         const std::filesystem::path& staging) {
  const auto archive = staging / "game.zip";
  const std::string downloading = "게임 v" + release.version + " 다운로드 중…";
  say(downloading, 0.0);
  Network().fetch(release.url, archive, release.size,
                  [this, &downloading](double fraction) { say(downloading, fraction); });

  say("다운로드한 파일을 확인하고 있어요…", std::nullopt);
  if (std::filesystem::file_size(archive) != static_cast<std::uintmax_t>(release.size)) damaged();
  if (digest(archive) != release.sha256) damaged();
  if (!safeEntryNames(run(unzipTool, {"-Z1", archive.string()}))) {
    throw UpdateError("설치 파일 구조가 올바르지 않습니다.");
  }

  say("새 버전을 설치하고 있어요…", std::nullopt);
  const auto unpacked = staging / "unpacked";
  std::filesystem::create_directories(unpacked);
  run(unzipTool, {"-qq", "-o", archive.string(), "-d", unpacked.string()});
  const auto candidate = onlyBundle(unpacked);
  validateApp(candidate, release.version);

  const auto target = app(release.version);
  const auto versionFolder = target.parent_path();
  std::filesystem::create_directories(versionFolder.parent_path());
  if (std::filesystem::exists(std::filesystem::symlink_status(versionFolder))) {
    // Read again: the receipt may have changed since the decision was made.
    if (const auto receipt = current(); receipt && receipt->version == release.version) {
      throw UpdateError("현재 버전이 사용 중입니다.");
    }
    std::filesystem::remove_all(versionFolder);
  }
  std::filesystem::create_directories(versionFolder);
  std::filesystem::rename(candidate, target);
  writeFileAtomically(versionFolder / "release.json", readFile(staging / "release.json"));

  const std::string receipt = writeReceipt(Receipt{release.version, release.sha256});
  flushFileSystem(root_);
  writeFileAtomically(root_ / "current.json", receipt);

  say("준비됐어요 · v" + release.version, 1.0);
  return target;
}

}  // namespace thassarin
