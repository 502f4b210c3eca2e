// The launcher's drawing and layout figures put the origin at the bottom-left
// corner with y growing upwards; Qt puts it at the top-left with y growing
// downwards. Every figure passes through these two conversions, and only them.
#pragma once

#include <QPointF>
#include <QRectF>

namespace thassarin {

// A point given from the bottom-left corner of an area of this height.
inline QPointF fromBottomLeft(QPointF point, qreal height) {
  return {point.x(), height - point.y()};
}

// A rectangle (x, y, width, height) whose y is its bottom edge, measured from
// the bottom-left corner of an area of this height.
inline QRectF fromBottomLeft(const QRectF& rect, qreal height) {
  return {rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height()};
}

}  // namespace thassarin
