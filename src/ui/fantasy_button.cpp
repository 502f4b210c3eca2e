/*
 * Draws the launcher's push button by hand: a rounded plate with a vertical gradient and two gold
 * outlines, the title centred on it, and a cream ring over the outline while the button has focus.
 * Clicking, keyboard handling and signals stay QPushButton's.
 */
#include "ui/fantasy_button.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include "ui/coordinates.h"
#include "ui/theme.h"

namespace thassarin {
namespace {

const QColor topNormal = QColor::fromRgbF(0.16f, 0.24f, 0.18f, 1.0f);
const QColor topPressed = QColor::fromRgbF(0.23f, 0.30f, 0.18f, 1.0f);
const QColor bottom = QColor::fromRgbF(0.07f, 0.13f, 0.11f, 1.0f);

}  // namespace

FantasyButton::FantasyButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {}

void FantasyButton::paintEvent(QPaintEvent*) {
  const qreal width = this->width();
  const qreal height = this->height();
  const QRectF plate(2, 2, width - 4, height - 4);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  // The gradient runs in Qt coordinates, so colour stop 0, the one isDown() lightens, sits at the
  // plate's upper edge.
  QLinearGradient fill(0, plate.top(), 0, plate.bottom());
  fill.setColorAt(0, isDown() ? topPressed : topNormal);
  fill.setColorAt(1, bottom);
  painter.setPen(QPen(fantasyGoldAt(0.8), 1.0));
  painter.setBrush(fill);
  painter.drawRoundedRect(plate, 5, 5);

  painter.setPen(QPen(fantasyGoldAt(0.2), 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(plate.adjusted(3, 3, -3, -3), 3, 3);

  const QFont font = fantasyFont(15, true);
  const qreal lineHeight = QFontMetricsF(font).height();
  // Given in bottom-left coordinates, the box sits 2 px above exact centring: for a 42 px button
  // and a 20 px line, y = 11 becomes a Qt top of 42 − 11 − 22 = 9 rather than 11.
  const QRectF titleBox =
      fromBottomLeft(QRectF(8, (height - lineHeight) * 0.5, width - 16, lineHeight + 2), height);
  painter.setFont(font);
  painter.setPen(qColor(fantasyCream));
  painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());

  if (hasFocus()) {
    painter.setPen(QPen(qColor(fantasyCream), 2.0));
    painter.drawRoundedRect(plate.adjusted(1, 1, -1, -1), 4, 4);
  }
}

}  // namespace thassarin
