#include "ui/app_delegate.h"

#include <system_error>

#include <fcntl.h>
#include <sys/file.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>

#include "app/settings.h"
#include "platform/folders.h"
#include "ui/coordinates.h"
#include "ui/fantasy_button.h"
#include "ui/fantasy_panel.h"
#include "ui/fantasy_progress.h"
#include "ui/theme.h"

namespace thassarin {
namespace {

constexpr int windowWidth = 640;
constexpr int windowHeight = 440;
const char* const windowTitle = "타사린 · 라벤하임";

// A frame of the layout, given from the window's bottom-left corner.
QRect frame(int x, int y, int width, int height) {
  return fromBottomLeft(QRectF(x, y, width, height), windowHeight).toRect();
}

QLabel* label(QWidget* panel, const char* text, const QFont& font, const QColor& colour,
              const QRect& geometry, bool wrapping) {
  auto* label = new QLabel(QString::fromUtf8(text), panel);
  // Error texts are shown as they are, never read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrapping);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setGeometry(geometry);
  return label;
}

// Dark colours for whatever Qt draws itself in the window (selection, tool
// tips), matching the panel.
QPalette darkPalette() {
  const QColor ground = QColor::fromRgbF(0.035f, 0.075f, 0.075f, 1.0f);
  const QColor plate = QColor::fromRgbF(0.16f, 0.24f, 0.18f, 1.0f);
  const QColor cream = qColor(fantasyCream);
  QPalette palette;
  palette.setColor(QPalette::Window, ground);
  palette.setColor(QPalette::Base, ground);
  palette.setColor(QPalette::AlternateBase, plate);
  palette.setColor(QPalette::Button, plate);
  palette.setColor(QPalette::ToolTipBase, plate);
  palette.setColor(QPalette::WindowText, cream);
  palette.setColor(QPalette::Text, cream);
  palette.setColor(QPalette::ButtonText, cream);
  palette.setColor(QPalette::ToolTipText, cream);
  palette.setColor(QPalette::Highlight, qColor(fantasyGold));
  palette.setColor(QPalette::HighlightedText, ground);
  return palette;
}

}  // namespace

AppDelegate::AppDelegate(std::filesystem::path installRoot) : installer_(std::move(installRoot)) {}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunching() {
  std::error_code ignored;
  // A root that cannot be made shows up as a lock file that cannot be opened.
  std::filesystem::create_directories(installer_.root(), ignored);

  if (!takeLock()) {
    QMessageBox alert;
    alert.setWindowTitle(QString::fromUtf8(windowTitle));
    alert.setText(QString::fromUtf8("타사린 실행기가 이미 열려 있습니다."));
    alert.exec();
    return false;
  }

  try {
    registerFantasyTypeface(resourceFolder() / "Fonts");
  } catch (const std::filesystem::filesystem_error&) {
    // Without its own folder the launcher cannot find the typeface; the
    // window then uses the system font.
  }

  buildWindow();
  presenter_.start();
  return true;
}

bool AppDelegate::takeLock() {
  const std::filesystem::path file = installer_.root() / "launcher.lock";
  // O_CLOEXEC matters here: the game and the tools are child processes of the
  // launcher, and a descriptor they inherited would keep the lock alive after
  // the launcher quit, refusing the next launcher for as long as the game runs.
  lock_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0;
}

void AppDelegate::buildWindow() {
  window_ = std::make_unique<FantasyPanel>();
  // The window manager's own title bar: it carries close and minimise as the
  // desktop draws them, and the panel below it is the whole content.
  window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
  window_->setWindowTitle(QString::fromUtf8(windowTitle));
  window_->setFixedSize(windowWidth, windowHeight);
  window_->setPalette(darkPalette());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window_->move(screen->availableGeometry().center() -
                  QPoint(windowWidth / 2, windowHeight / 2));
  }
  FantasyPanel* panel = window_.get();
  // The panel holds the keyboard focus until the player presses Tab, so no
  // button shows its focus ring before the keyboard is used; a click on the
  // background takes the focus back.
  panel->setFocusPolicy(Qt::ClickFocus);

  const QColor cream = qColor(fantasyCream);
  label(panel, "타사린", fantasyFont(39, true), cream, frame(40, 298, 560, 55), false);
  label(panel, "라 벤 하 임", fantasyFont(13), qColor(fantasyGold), frame(40, 271, 560, 24), false);
  status_ = label(panel, "새 버전을 확인하고 있어요…", fantasyFont(20, true), cream,
                  frame(46, 202, 548, 52), true);

  bar_ = new FantasyProgress(panel);
  bar_->setMinValue(0);
  bar_->setMaxValue(100);
  bar_->setGeometry(frame(64, 178, 512, 18));

  detail_ = label(panel, "설치가 끝나면 게임이 자동으로 실행됩니다.", fantasyFont(14),
                  QColor::fromRgbF(0.75f, 0.76f, 0.65f, 1.0f), frame(58, 92, 524, 70), true);

  retry_ = new FantasyButton(QString::fromUtf8("다시 시도"), panel);
  retry_->setGeometry(frame(336, 38, 120, 42));
  QObject::connect(retry_, &QPushButton::clicked, panel, [this] { presenter_.start(); });

  offline_ = new FantasyButton(QString::fromUtf8("기존 버전 실행"), panel);
  offline_->setGeometry(frame(148, 38, 174, 42));
  QObject::connect(offline_, &QPushButton::clicked, panel, [this] { presenter_.playOffline(); });

  auto* close = new FantasyButton(QString::fromUtf8("닫기"), panel);
  close->setGeometry(frame(470, 38, 112, 42));
  QObject::connect(close, &QPushButton::clicked, panel, &QCoreApplication::quit);

  panel->setFocus();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void AppDelegate::setStatus(const std::string& text) {
  status_->setText(QString::fromStdString(text));
}

void AppDelegate::setDetail(const std::string& text) {
  detail_->setText(QString::fromStdString(text));
}

void AppDelegate::setRetryVisible(bool visible) { retry_->setVisible(visible); }

void AppDelegate::setOfflineVisible(bool visible) { offline_->setVisible(visible); }

void AppDelegate::setBarIndeterminate(bool indeterminate) { bar_->setIndeterminate(indeterminate); }

void AppDelegate::startBarAnimation() { bar_->startAnimation(); }

void AppDelegate::stopBarAnimation() { bar_->stopAnimation(); }

void AppDelegate::setBarValue(double value) { bar_->setDoubleValue(value); }

}  // namespace thassarin
