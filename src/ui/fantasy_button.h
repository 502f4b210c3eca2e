// A push button in the launcher's look: a gold-edged green plate with a cream
// title. It behaves as a plain push button; only its drawing is its own.
#pragma once

#include <QPushButton>

namespace thassarin {

class FantasyButton : public QPushButton {
  Q_OBJECT

 public:
  explicit FantasyButton(const QString& title, QWidget* parent = nullptr);

 protected:
  // The plate's top is lighter while the button is pressed; a cream ring shows
  // that it has the keyboard focus. There is no separate disabled look.
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace thassarin
