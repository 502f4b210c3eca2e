// The launcher's background: a dark green panel with gold frames, corner
// ornaments, a crest and a faint star field. Pressing and dragging on it moves
// its window.
#pragma once

#include <optional>

#include <QPoint>
#include <QWidget>

namespace thassarin {

class FantasyPanel : public QWidget {
  Q_OBJECT

 public:
  explicit FantasyPanel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Where the window was grabbed, relative to its frame, while it is moved by
  // hand (only when the window system cannot move it itself).
  std::optional<QPoint> grab_;
};

}  // namespace thassarin
