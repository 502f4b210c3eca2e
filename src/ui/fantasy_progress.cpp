/*
 * Draws the progress bar, with the fill computed apart from the widget so progressFill can be
 * checked without painting. The value and the flags only store state and request redraws. While
 * pulsing, a child timer triggers repaints, and each paintEvent works out the segment's place from
 * the wall clock.
 */
#include "ui/fantasy_progress.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "ui/coordinates.h"
#include "ui/theme.h"

namespace thassarin {
namespace {

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC.
constexpr double referenceDate = 978307200.0;
constexpr std::chrono::milliseconds pulseInterval(80);

QRectF track(QSizeF size) { return QRectF(QPointF(0, 0), size).adjusted(1, 2, -1, -2); }

}  // namespace

double secondsSinceReferenceDate() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count() - referenceDate;
}

std::optional<QRectF> progressFill(QSizeF size, double value, bool animating, double t) {
  // For the launcher's 512 × 18 bar, inner is 504 × 8 at (4, 5). A value of 50 fills 252 px, and
  // the swinging segment is about 121 px wide, with its left edge between 4 and about 387.
  const QRectF inner = track(size).adjusted(3, 3, -3, -3);
  qreal width = 0;
  qreal x = inner.left();
  if (animating) {
    width = inner.width() * 0.24;
    x += (inner.width() - width) * ((std::sin(2 * t) + 1) * 0.5);
  } else if (value > 0) {
    width = std::min(inner.width() * (value / 100), inner.width());
  }
  // Written this way so that a width of zero, or a negative one from a bar too small for its
  // insets, yields none.
  if (!(width > 0)) return std::nullopt;
  return QRectF(x, inner.top(), width, inner.height());
}

FantasyProgress::FantasyProgress(QWidget* parent) : QWidget(parent) {}

void FantasyProgress::setDoubleValue(double value) {
  value_ = value;
  update();
}

void FantasyProgress::startAnimation() {
  if (pulse_) return;
  pulse_ = new QTimer(this);
  connect(pulse_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  pulse_->start(pulseInterval);
}

void FantasyProgress::stopAnimation() {
  delete pulse_;
  pulse_ = nullptr;
  update();
}

void FantasyProgress::paintEvent(QPaintEvent*) {
  const QSizeF size = this->size();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  painter.setPen(QPen(fantasyGoldAt(0.65), 1.0));
  painter.setBrush(QColor::fromRgbF(0.03f, 0.03f, 0.03f, 0.8f));
  painter.drawRoundedRect(fromBottomLeft(track(size), size.height()), 5, 5);

  // Pulsing alone is not enough: without the indeterminate flag, the timer just repaints the
  // value's fill.
  const bool animating = indeterminate_ && pulse_;
  const auto fill = progressFill(size, value_, animating, secondsSinceReferenceDate());
  if (!fill) return;
  const QRectF area = fromBottomLeft(*fill, size.height());
  QLinearGradient gradient(area.left(), 0, area.right(), 0);
  gradient.setColorAt(0, QColor::fromRgbF(0.28f, 0.53f, 0.40f, 1.0f));
  gradient.setColorAt(1, qColor(fantasyGold));
  QPainterPath shape;
  shape.addRoundedRect(area, 3, 3);
  painter.fillPath(shape, gradient);
}

}  // namespace thassarin
