/*
 * Drives one update-and-launch attempt through three interfaces: the view it updates, the
 * installation it updates and reads, and the system that runs work on a background thread and
 * posts steps to the GUI thread. start() runs installation_.update() in the background. Each
 * report, the failure and the launch are posted with runOnMain, so the view is touched only from
 * posted steps. launch() quits the launcher once the game has been opened; playOffline() checks
 * and opens the installed version directly instead.
 */
#include "ui/launcher_presenter.h"

#include "app/settings.h"
#include "release/update_error.h"

namespace thassarin {
namespace {

constexpr const char* updatingDetail =
    "설치가 끝나면 게임이 자동으로 실행됩니다.\n기존 캐릭터와 저장 데이터는 유지됩니다.";
constexpr const char* gameRunningStatus = "게임이 이미 실행 중이에요";
constexpr const char* gameRunningDetail =
    "진행 내용을 저장하고 게임을 종료한 뒤 다시 시도를 눌러 주세요. 플레이 중인 게임은 종료하지 "
    "않습니다.";
constexpr const char* updateFailedStatus = "업데이트를 완료하지 못했어요";
constexpr const char* genericFailureDetail =
    "인터넷 연결 또는 서버 응답을 확인한 뒤 다시 시도해 주세요. 기존 설치본은 그대로 유지됩니다.";
constexpr const char* launchFailedStatus = "설치는 끝났지만 실행하지 못했어요";
constexpr const char* launchFailedDetail =
    "macOS의 실행 확인 안내를 확인한 뒤 기존 버전 실행을 눌러 주세요.";
constexpr const char* validationFailedDetail =
    "기존 설치 파일 확인에 실패했습니다. 다시 시도해 주세요.";

}  // namespace

LauncherPresenter::LauncherPresenter(LauncherView& view, GameInstallation& installation,
                                     LauncherSystem& system)
    : view_(view), installation_(installation), system_(system) {}

void LauncherPresenter::start() {
  // While the game is running, no update starts: only Retry is offered, and the window's Retry
  // button calls start() again.
  if (system_.applicationRunning(gameBundleID)) {
    view_.setStatus(gameRunningStatus);
    view_.setDetail(gameRunningDetail);
    view_.setRetryVisible(true);
    view_.setOfflineVisible(false);
    view_.stopBarAnimation();
    return;
  }

  view_.setRetryVisible(false);
  view_.setOfflineVisible(false);
  view_.setDetail(updatingDetail);
  // The status line keeps its text until the update's first report.
  installation_.setReport([this](const std::string& status, std::optional<double> fraction) {
    // status and fraction are copied into the step, because it runs later on the GUI thread.
    system_.runOnMain([this, status, fraction] { showReport(status, fraction); });
  });
  system_.runInBackground([this] {
    std::filesystem::path bundle;
    try {
      bundle = installation_.update();
    } catch (...) {
      // The exception travels as an exception_ptr, so its type is sorted out on the GUI thread.
      system_.runOnMain([this, error = std::current_exception()] { showUpdateFailure(error); });
      return;
    }
    system_.runOnMain([this, bundle] { launch(bundle); });
  });
}

void LauncherPresenter::showReport(const std::string& status, std::optional<double> fraction) {
  view_.setStatus(status);
  view_.setBarIndeterminate(!fraction);
  if (fraction) {
    view_.stopBarAnimation();
    // A fraction of 0.37 shows as 37 on the bar's 0–100 scale.
    view_.setBarValue(*fraction * 100);
  } else {
    view_.startBarAnimation();
  }
}

void LauncherPresenter::showUpdateFailure(const std::exception_ptr& error) {
  view_.stopBarAnimation();
  view_.setStatus(updateFailedStatus);
  try {
    std::rethrow_exception(error);
  } catch (const UpdateError& failure) {
    view_.setDetail(failure.text());
  } catch (...) {
    view_.setDetail(genericFailureDetail);
  }
  view_.setRetryVisible(true);
  // The old version is offered only when a receipt of an installed version exists.
  view_.setOfflineVisible(installation_.current().has_value());
}

void LauncherPresenter::launch(const std::filesystem::path& bundle) {
  try {
    system_.open(bundle);
  } catch (...) {
    view_.setStatus(launchFailedStatus);
    view_.setDetail(launchFailedDetail);
    view_.setRetryVisible(true);
    view_.setOfflineVisible(true);
    return;
  }
  system_.quit();
}

void LauncherPresenter::playOffline() {
  const auto receipt = installation_.current();
  if (!receipt) return;
  const std::filesystem::path bundle = installation_.app(receipt->version);
  // On the window's thread: the window takes no input until the check is done.
  try {
    installation_.validateApp(bundle, receipt->version);
  } catch (...) {
    view_.setDetail(validationFailedDetail);
    return;
  }
  launch(bundle);
}

}  // namespace thassarin
