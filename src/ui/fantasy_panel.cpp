/*
 * Paints the launcher's backdrop and lets the player drag the window by it. paintEvent lays every
 * figure out from the bottom-left corner and converts each point through fromBottomLeft. The three
 * mouse handlers share grab_: a left press either hands the move to the window system or records
 * the grab offset. Moves then follow the pointer while that offset is set and the left button is
 * held, and any release clears it.
 */
#include "ui/fantasy_panel.h"

#include <array>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "ui/coordinates.h"
#include "ui/theme.h"

namespace thassarin {
namespace {

const QColor backgroundTop = QColor::fromRgbF(0.09f, 0.17f, 0.15f, 1.0f);
const QColor backgroundBottom = QColor::fromRgbF(0.035f, 0.075f, 0.075f, 1.0f);

}  // namespace

FantasyPanel::FantasyPanel(QWidget* parent) : QWidget(parent) {}

void FantasyPanel::paintEvent(QPaintEvent*) {
  const qreal width = this->width();
  const qreal height = this->height();
  const auto at = [height](qreal x, qreal y) { return fromBottomLeft(QPointF(x, y), height); };
  const QColor gold = qColor(fantasyGold);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient background(0, 0, 0, height);
  background.setColorAt(0, backgroundTop);
  background.setColorAt(1, backgroundBottom);
  painter.fillRect(QRectF(0, 0, width, height), background);

  // Inset 14 px on every side; because the inset is symmetric, it lands in the same place in
  // either coordinate system.
  const QRectF outer = fromBottomLeft(QRectF(14, 14, width - 28, height - 28), height);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(gold, 1.4));
  painter.drawRoundedRect(outer, 12, 12);
  painter.setPen(QPen(fantasyGoldAt(0.3), 1.0));
  painter.drawRoundedRect(outer.adjusted(6, 6, -6, -6), 7, 7);

  painter.setBrush(gold);

  const qreal right = width - 28;
  const qreal top = height - 28;
  // The anchors sit 28 px in from each edge; in the 640 × 440 window they are (28, 28), (28, 412),
  // (612, 28) and (612, 412).
  for (const QPointF corner : std::array{QPointF(28, 28), QPointF(28, top), QPointF(right, 28),
                                         QPointF(right, top)}) {
    diamond(painter, at(corner.x(), corner.y()), 5);
    // sx and sy point towards the middle, so each corner's two rules run along the frame from 9 to
    // 40 px away from its mark.
    const qreal sx = corner.x() < width / 2 ? 1 : -1;
    const qreal sy = corner.y() < height / 2 ? 1 : -1;
    QPainterPath lines;
    lines.moveTo(at(corner.x() + 9 * sx, corner.y()));
    lines.lineTo(at(corner.x() + 40 * sx, corner.y()));
    lines.moveTo(at(corner.x(), corner.y() + 9 * sy));
    lines.lineTo(at(corner.x(), corner.y() + 40 * sy));
    painter.strokePath(lines, QPen(gold, 1.0));
  }

  // The crest sits centred, 62 px below the top edge. Its ring has radius 16, and its rules span
  // 30 to 130 px on either side, ending in small marks 140 px out.
  const QPointF crest(width / 2, height - 62);
  painter.setPen(QPen(fantasyGoldAt(0.65), 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(fromBottomLeft(QRectF(crest.x() - 16, crest.y() - 16, 32, 32), height));
  painter.setBrush(gold);
  diamond(painter, at(crest.x(), crest.y()), 9);
  QPainterPath rules;
  rules.moveTo(at(crest.x() - 30, crest.y()));
  rules.lineTo(at(crest.x() - 130, crest.y()));
  diamond(painter, at(crest.x() - 140, crest.y()), 2.5);
  rules.moveTo(at(crest.x() + 30, crest.y()));
  rules.lineTo(at(crest.x() + 130, crest.y()));
  diamond(painter, at(crest.x() + 140, crest.y()), 2.5);
  painter.strokePath(rules, QPen(fantasyGoldAt(0.45), 1.0));

  // The stars keep fixed places measured from the bottom-left corner, whatever
  // the panel's size.
  painter.setPen(Qt::NoPen);
  painter.setBrush(fantasyGoldAt(0.06));
  for (int i = 0; i < 30; ++i) {
    // Each star's place depends only on i: i = 0 gives (63, 57) and i = 1 gives (200, 128). x
    // stays within 20–619 and y within 28–377.
    const qreal x = (43 + 137 * i) % 600 + 20;
    const qreal y = (29 + 71 * i) % 350 + 28;
    painter.drawEllipse(fromBottomLeft(QRectF(x, y, 2, 2), height));
  }
}

void FantasyPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // The window system moves the window itself where it can (X11 and Wayland
  // alike); otherwise the window follows the pointer by hand.
  QWindow* handle = window()->windowHandle();
  // When startSystemMove() succeeds, grab_ stays empty, so mouseMoveEvent leaves the move to the
  // window system.
  if (handle != nullptr && handle->startSystemMove()) return;
  grab_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void FantasyPanel::mouseMoveEvent(QMouseEvent* event) {
  if (grab_ && (event->buttons() & Qt::LeftButton)) {
    window()->move(event->globalPosition().toPoint() - *grab_);
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void FantasyPanel::mouseReleaseEvent(QMouseEvent* event) {
  grab_.reset();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace thassarin
