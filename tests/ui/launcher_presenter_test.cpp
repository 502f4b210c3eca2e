/*
 * Drives LauncherPresenter through its update, failure, launch and offline flows against three
 * fakes. Screen records what the window shows, FakeInstallation replays scripted progress reports
 * followed by a chosen outcome, and FakeSystem queues background work and main-thread steps
 * instead of running them. Nothing runs until a test calls runWork or runMainSteps, so each test
 * can inspect the screen after the start, after each report and after the launch. The Flow fixture
 * wires the three fakes into one presenter, and failUpdate carries a failing update through to its
 * end. Expected user-facing texts are kept as constants and compared whole.
 */
#include "ui/launcher_presenter.h"

#include <deque>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "release/update_error.h"

namespace thassarin {
namespace {

const std::string checking = "새 버전을 확인하고 있어요…";
const std::string updatingDetail =
    "설치가 끝나면 게임이 자동으로 실행됩니다.\n기존 캐릭터와 저장 데이터는 유지됩니다.";
const std::string gameRunningStatus = "게임이 이미 실행 중이에요";
const std::string gameRunningDetail =
    "진행 내용을 저장하고 게임을 종료한 뒤 다시 시도를 눌러 주세요. 플레이 중인 게임은 종료하지 "
    "않습니다.";
const std::string updateFailedStatus = "업데이트를 완료하지 못했어요";
const std::string genericDetail =
    "인터넷 연결 또는 서버 응답을 확인한 뒤 다시 시도해 주세요. 기존 설치본은 그대로 유지됩니다.";
const std::string launchFailedStatus = "설치는 끝났지만 실행하지 못했어요";
const std::string launchFailedDetail =
    "macOS의 실행 확인 안내를 확인한 뒤 기존 버전 실행을 눌러 주세요.";
const std::string validationFailedDetail = "기존 설치 파일 확인에 실패했습니다. 다시 시도해 주세요.";

// The window as the user sees it; the bar behaves as FantasyProgress does.
struct Screen : LauncherView {
  // The starting values differ from what start() sets, for example both buttons visible, so the
  // tests can see the presenter change them.
  std::string status = checking;
  std::string detail = "설치가 끝나면 게임이 자동으로 실행됩니다.";
  bool retry = true;
  bool offline = true;
  bool indeterminate = true;
  bool pulsing = false;
  double value = 0;

  void setStatus(const std::string& text) override { status = text; }
  void setDetail(const std::string& text) override { detail = text; }
  void setRetryVisible(bool visible) override { retry = visible; }
  void setOfflineVisible(bool visible) override { offline = visible; }
  void setBarIndeterminate(bool flag) override { indeterminate = flag; }
  void startBarAnimation() override { pulsing = true; }
  void stopBarAnimation() override { pulsing = false; }
  void setBarValue(double newValue) override { value = newValue; }

  // Whole-screen equality lets a test assert that an action changed nothing, or changed only one
  // field.
  bool operator==(const Screen& other) const {
    return status == other.status && detail == other.detail && retry == other.retry &&
           offline == other.offline && indeterminate == other.indeterminate &&
           pulsing == other.pulsing && value == other.value;
  }
};

// An installation whose update() sends the given reports and then returns or throws.
struct FakeInstallation : GameInstallation {
  // A report with a fraction sets the bar's value to the fraction times 100 and stops the pulse; a
  // report without one makes the bar indeterminate and pulsing and keeps the last value.
  struct Step {
    std::string status;
    std::optional<double> fraction;
  };
  std::filesystem::path root = "/root";
  Installer::Report report;
  std::vector<Step> reports;
  std::exception_ptr failure;
  std::optional<Receipt> receipt;
  bool validationFails = false;
  int updates = 0;
  // mutable because validateApp is const but still records each call.
  mutable std::vector<std::pair<std::filesystem::path, std::string>> validated;

  void setReport(Installer::Report newReport) override { report = std::move(newReport); }
  // Counts the call, sends each scripted report through the callback the presenter installed with
  // setReport, then rethrows the chosen failure or returns the 2.0.0 bundle path.
  std::filesystem::path update() override {
    ++updates;
    for (const auto& step : reports) report(step.status, step.fraction);
    if (failure) std::rethrow_exception(failure);
    return app("2.0.0");
  }
  std::optional<Receipt> current() const override { return receipt; }
  std::filesystem::path app(std::string_view version) const override {
    return root / "versions" / version / "Thassarin.app";
  }
  void validateApp(const std::filesystem::path& bundle, std::string_view version) const override {
    validated.emplace_back(bundle, version);
    // Throws UpdateError, the type whose text the presenter shows.
    if (validationFails) throw UpdateError("게임 파일의 버전이 일치하지 않습니다.");
  }
};

// Background work and main-queue steps wait until the test lets them run.
struct FakeSystem : LauncherSystem {
  std::vector<std::string> running;
  std::deque<std::function<void()>> background;
  std::deque<std::function<void()>> main;
  std::vector<std::filesystem::path> opened;
  bool openFails = false;
  bool quitCalled = false;

  bool applicationRunning(std::string_view identifier) override {
    for (const auto& id : running) {
      if (id == identifier) return true;
    }
    return false;
  }
  // Work is only queued here; it runs when the test calls runWork.
  void runInBackground(std::function<void()> work) override { background.push_back(std::move(work)); }
  void runOnMain(std::function<void()> step) override { main.push_back(std::move(step)); }
  void open(const std::filesystem::path& bundle) override {
    opened.push_back(bundle);
    // The bundle is recorded before the throw, so a failed launch still shows up in opened.
    if (openFails) throw std::system_error(ENOENT, std::generic_category(), "cannot start");
  }
  void quit() override { quitCalled = true; }

  void runWork() {
    // Exactly one queued job is required. The ASSERT returns only from this helper, and the test
    // fails.
    ASSERT_EQ(background.size(), 1u);
    auto work = std::move(background.front());
    background.pop_front();
    work();
  }
  // Runs queued main steps in order; the ASSERT fails the test when fewer than count are waiting.
  void runMainSteps(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_FALSE(main.empty());
      auto step = std::move(main.front());
      main.pop_front();
      step();
    }
  }
  void runAllMainSteps() { runMainSteps(main.size()); }
};

class Flow : public ::testing::Test {
 protected:
  Screen screen;
  FakeInstallation installation;
  FakeSystem system;
  // Declared after the fakes, so they are built before the presenter receives references to them.
  LauncherPresenter presenter{screen, installation, system};

  void failUpdate(std::exception_ptr error) {
    installation.failure = std::move(error);
    presenter.start();
    system.runWork();
    system.runAllMainSteps();
  }
};

TEST_F(Flow, GameRunningAsksToQuitItAndTouchesNothingElse) {
  system.running = {"org.example.other", std::string(gameBundleID)};
  // Set beforehand so the test can show that start() stops the pulse.
  screen.pulsing = true;
  presenter.start();

  EXPECT_EQ(screen.status, gameRunningStatus);
  EXPECT_EQ(screen.detail, gameRunningDetail);
  EXPECT_TRUE(screen.retry);
  EXPECT_FALSE(screen.offline);
  EXPECT_FALSE(screen.pulsing);
  EXPECT_TRUE(system.background.empty());
  // No report callback was installed and no work queued: the running game is detected
  // synchronously, before any update begins.
  EXPECT_FALSE(installation.report);
  EXPECT_EQ(installation.updates, 0);

  // Retry checks again; with the game gone the update starts.
  system.running = {"org.example.other"};
  presenter.start();
  // With the game gone, the same start() now queues the update.
  EXPECT_EQ(system.background.size(), 1u);
}

TEST_F(Flow, UpdateShowsItsReportsOnTheMainThreadAndLaunchesTheResult) {
  installation.reports = {{checking, std::nullopt}, {"게임을 내려받고 있어요", 0.5},
                          {"설치하고 있어요", std::nullopt}, {"준비됐어요", 1.0}};
  presenter.start();
  EXPECT_FALSE(screen.retry);
  EXPECT_FALSE(screen.offline);
  EXPECT_EQ(screen.detail, updatingDetail);
  ASSERT_TRUE(installation.report);

  system.runWork();
  // Nothing reaches the window from the worker's thread directly.
  EXPECT_EQ(screen.status, checking);
  // Four reports plus one launch step make five main steps.
  EXPECT_EQ(system.main.size(), 5u);

  struct Expected {
    std::string status;
    bool indeterminate;
    bool pulsing;
    double value;
  };
  const Expected expected[] = {{checking, true, true, 0},
                               {"게임을 내려받고 있어요", false, false, 50},
                               {"설치하고 있어요", true, true, 50},
                               {"준비됐어요", false, false, 100}};
  for (const auto& step : expected) {
    system.runMainSteps(1);
    EXPECT_EQ(screen.status, step.status);
    EXPECT_EQ(screen.indeterminate, step.indeterminate) << step.status;
    EXPECT_EQ(screen.pulsing, step.pulsing) << step.status;
    EXPECT_EQ(screen.value, step.value) << step.status;
  }
  EXPECT_TRUE(system.opened.empty());
  // Only the fifth step opens the bundle that update() returned and then quits.
  system.runMainSteps(1);
  EXPECT_EQ(system.opened, std::vector<std::filesystem::path>{installation.app("2.0.0")});
  EXPECT_TRUE(system.quitCalled);
}

TEST_F(Flow, FailureShowsTheErrorsOwnTextOrTheGenericOne) {
  struct Case {
    std::exception_ptr error;
    std::optional<Receipt> receipt;
    std::string detail;
  };
  // Only an UpdateError's own text is shown; a filesystem error, a runtime error and a thrown int
  // all get genericDetail. The offline button appears exactly when a receipt exists.
  const Case cases[] = {
      {std::make_exception_ptr(UpdateError("서버에서 받은 정보가 올바르지 않습니다.")),
       Receipt{"1.0.0", std::string(64, 'a')}, "서버에서 받은 정보가 올바르지 않습니다."},
      {std::make_exception_ptr(std::filesystem::filesystem_error(
           "cannot create", "/root/staging-x", std::make_error_code(std::errc::permission_denied))),
       std::nullopt, genericDetail},
      {std::make_exception_ptr(std::runtime_error("Couldn't resolve host name")),
       Receipt{"1.0.0", std::string(64, 'a')}, genericDetail},
      {std::make_exception_ptr(42), std::nullopt, genericDetail},
  };
  for (const auto& [error, receipt, detail] : cases) {
    installation.receipt = receipt;
    // The fixture is reused across cases, so the pulse is turned on again each time to show that
    // the failure stops it.
    screen.pulsing = true;
    failUpdate(error);
    EXPECT_EQ(screen.status, updateFailedStatus);
    EXPECT_EQ(screen.detail, detail);
    EXPECT_FALSE(screen.pulsing);
    EXPECT_TRUE(screen.retry);
    EXPECT_EQ(screen.offline, receipt.has_value()) << detail;
    EXPECT_TRUE(system.opened.empty());
    EXPECT_FALSE(system.quitCalled);
  }
}

// Retrying hides both buttons and sets the updating detail at once, but the failure status stays
// until the first report arrives on the main queue.
TEST_F(Flow, RetryHidesBothButtonsAndKeepsTheFailureStatusUntilTheFirstReport) {
  installation.receipt = Receipt{"1.0.0", std::string(64, 'a')};
  installation.reports = {{"게임을 내려받고 있어요", 0.25}};
  failUpdate(std::make_exception_ptr(UpdateError("실패")));
  ASSERT_TRUE(screen.retry && screen.offline);

  installation.failure = nullptr;
  presenter.start();
  EXPECT_FALSE(screen.retry);
  EXPECT_FALSE(screen.offline);
  EXPECT_EQ(screen.detail, updatingDetail);
  EXPECT_EQ(screen.status, updateFailedStatus);
  // The previous run's report of 0.25 left the bar at 25.
  EXPECT_EQ(screen.value, 25);  // the bar keeps its last value

  system.runWork();
  system.runMainSteps(1);
  EXPECT_EQ(screen.status, "게임을 내려받고 있어요");
  EXPECT_EQ(installation.updates, 2);
}

TEST_F(Flow, OpeningFailureOffersBothButtonsAndOfflineOpensTheReceiptsVersion) {
  // The receipt's version matches the bundle update() returns, so the offline check below can
  // compare against app("2.0.0").
  installation.receipt = Receipt{"2.0.0", std::string(64, 'b')};
  system.openFails = true;
  presenter.start();
  system.runWork();
  system.runAllMainSteps();
  const Screen launchFailed = screen;
  EXPECT_EQ(screen.status, launchFailedStatus);
  EXPECT_EQ(screen.detail, launchFailedDetail);
  EXPECT_TRUE(screen.retry);
  EXPECT_TRUE(screen.offline);
  EXPECT_FALSE(system.quitCalled);

  system.openFails = false;
  // Offline play validates the receipt's bundle, opens it and quits, without changing the screen.
  presenter.playOffline();
  ASSERT_EQ(installation.validated.size(), 1u);
  EXPECT_EQ(installation.validated[0].first, installation.app("2.0.0"));
  EXPECT_EQ(installation.validated[0].second, "2.0.0");
  EXPECT_EQ(system.opened.back(), installation.app("2.0.0"));
  EXPECT_TRUE(system.quitCalled);
  EXPECT_EQ(screen, launchFailed);
}

TEST_F(Flow, OfflineWithoutReceiptDoesNothing) {
  const Screen before = screen;
  presenter.playOffline();
  EXPECT_EQ(screen, before);
  EXPECT_TRUE(installation.validated.empty());
  EXPECT_TRUE(system.opened.empty());
  // With no receipt nothing is validated, opened or queued.
  EXPECT_TRUE(system.main.empty() && system.background.empty());
}

TEST_F(Flow, OfflineValidationFailureChangesOnlyTheDetail) {
  installation.receipt = Receipt{"1.0.0", std::string(64, 'a')};
  failUpdate(std::make_exception_ptr(UpdateError("실패")));
  installation.validationFails = true;
  Screen expected = screen;
  // After a failed validation, only the detail differs from the failure screen.
  expected.detail = validationFailedDetail;

  presenter.playOffline();
  EXPECT_EQ(screen, expected);
  EXPECT_EQ(installation.validated.size(), 1u);
  EXPECT_TRUE(system.opened.empty());
  EXPECT_FALSE(system.quitCalled);
}

}  // namespace
}  // namespace thassarin
