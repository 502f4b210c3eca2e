// The launcher's progress bar: a dark track with a green-to-gold fill, or, while
// it pulses with the indeterminate flag set, a gold segment swinging left and
// right.
#pragma once

#include <optional>

#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QTimer;

namespace thassarin {

// Seconds since 1 January 2001, 00:00:00 UTC: the clock of the swinging segment.
double secondsSinceReferenceDate();

// The filled rectangle of a bar of this size, in the bar's bottom-left
// coordinates, or none when nothing is filled. Inside I, the track (the bounds
// inset by 1 horizontally and 2 vertically) inset by 3: while animating, a
// segment 0.24 of I's width whose left edge swings over the rest of I with
// (sin(2t) + 1) / 2; otherwise I's width × value / 100 from I's left edge,
// held within I (a value below 0, or not a number, fills nothing).
std::optional<QRectF> progressFill(QSizeF size, double value, bool animating, double t);

class FantasyProgress : public QWidget {
  Q_OBJECT

 public:
  // Idle, value 0, minimum 0, maximum 100, indeterminate.
  explicit FantasyProgress(QWidget* parent = nullptr);

  // The fill value, 0 to 100 for an empty to a full bar. Setting it requests a
  // redraw.
  double doubleValue() const { return value_; }
  void setDoubleValue(double value);

  // Stored settings; the drawing uses the value ÷ 100 and consults neither
  // minimum nor maximum.
  double minValue() const { return minimum_; }
  void setMinValue(double minimum) { minimum_ = minimum; }
  double maxValue() const { return maximum_; }
  void setMaxValue(double maximum) { maximum_ = maximum; }
  bool isIndeterminate() const { return indeterminate_; }
  void setIndeterminate(bool indeterminate) { indeterminate_ = indeterminate; }

  // Idle → pulsing: a timer redraws the bar every 80 ms. Does nothing while
  // pulsing already.
  void startAnimation();
  // Either state → idle, and a redraw.
  void stopAnimation();
  bool isPulsing() const { return pulse_ != nullptr; }

 protected:
  // The swinging segment while pulsing with the indeterminate flag set; the
  // fill of the value otherwise (only the track at 0).
  void paintEvent(QPaintEvent* event) override;

 private:
  double value_ = 0;
  double minimum_ = 0;
  double maximum_ = 100;
  bool indeterminate_ = true;
  // A child of the bar, so a tick never outlives it; present while pulsing.
  QTimer* pulse_ = nullptr;
};

}  // namespace thassarin
