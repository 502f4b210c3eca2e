/*
 * Renders the themed widgets onto opaque black and checks chosen pixels, and tests the pure helper
 * progressFill against worked cases. Each widget test follows the same path: size a widget, paint
 * it through draw, then sample colours with at, dark and redAcross. Thresholds compare single
 * channels, not exact colours, so small shading changes do not break them. The progress tests also
 * count child QTimers and paint events, to show that pulsing owns one timer, that stopping removes
 * it, and that value changes repaint. The panel checks run at two sizes, and the button test uses
 * a shown window so focus can move between two buttons.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/fantasy_button.h"
#include "ui/fantasy_panel.h"
#include "ui/fantasy_progress.h"

namespace thassarin {
namespace {

// The widget drawn alone on opaque black.
QImage draw(QWidget& widget) {
  // Filling with opaque black first means any pixel the widget leaves unpainted reads as dark,
  // which is what dark() relies on to find empty areas.
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  // An empty region and no render flags mean neither the window background nor child widgets are
  // drawn, so only the widget's own painting lands on the black.
  widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  return image;
}

QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Blue is not checked, so only the red and green channels decide whether a pixel counts as dark.
bool dark(const QColor& colour) { return colour.red() < 24 && colour.green() < 24; }

// The brighter of two neighbouring rows, for 1-wide lines centred between them.
int redAcross(const QImage& image, int x, int y) {
  // A 1-wide antialiased line centred on the boundary between rows y-1 and y splits its intensity
  // between them; taking the larger red value finds it whichever row got more.
  return std::max(image.pixelColor(x, y - 1).red(), image.pixelColor(x, y).red());
}

// Counts the paint events a widget receives.
struct Paints : QObject {
  int count = 0;
  // Returning false lets the paint event still reach the widget; the filter only counts.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// Worked numbers for a 512 × 18 bar: the fill is inset to x 4, y 5, height 8, so full width is 504
// and value 50 gives 252. Values over 100 clamp to 504, while 0, negative and NaN give no fill.
// While animating the value is ignored and the segment is 120.96 wide, so its left edge can travel
// 383.04. It sits at 4, 4 + 191.52 and 387.04 for t = -π/4, 0 and π/4, and at the same place again
// π later.
TEST(ProgressFill, FollowsValueOrSwingsWhilePulsing) {
  struct Case {
    double value;
    bool animating;
    double t;
    std::optional<QRectF> fill;
  };
  const double quarter = std::numbers::pi / 4;
  const Case cases[] = {
      {50, false, 0, QRectF(4, 5, 252, 8)},
      {100, false, 0, QRectF(4, 5, 504, 8)},
      {250, false, 0, QRectF(4, 5, 504, 8)},
      {0, false, 0, std::nullopt},
      {-5, false, 0, std::nullopt},
      {std::nan(""), false, 0, std::nullopt},
      {50, true, -quarter, QRectF(4, 5, 120.96, 8)},
      {50, true, 0, QRectF(4 + 383.04 / 2, 5, 120.96, 8)},
      {0, true, quarter, QRectF(387.04, 5, 120.96, 8)},
      {0, true, quarter + std::numbers::pi, QRectF(387.04, 5, 120.96, 8)},
  };
  for (const auto& [value, animating, t, fill] : cases) {
    const auto got = progressFill(QSizeF(512, 18), value, animating, t);
    // An ASSERT, so a case with a missing fill stops before got is dereferenced below; the
    // streamed fields name the failing case.
    ASSERT_EQ(got.has_value(), fill.has_value()) << value << ' ' << animating << ' ' << t;
    if (!fill) continue;
    EXPECT_NEAR(got->x(), fill->x(), 1e-9) << value << ' ' << t;
    EXPECT_NEAR(got->y(), fill->y(), 1e-9);
    EXPECT_NEAR(got->width(), fill->width(), 1e-9) << value << ' ' << t;
    EXPECT_NEAR(got->height(), fill->height(), 1e-9);
  }
}

// The expected value is read right after the helper, so one second of tolerance covers the time
// between the two clock reads.
TEST(ProgressFill, ClockCountsFromTheStartOf2001) {
  using namespace std::chrono;
  const auto start = sys_days(year(2001) / January / 1);
  const double expected = duration<double>(system_clock::now() - start).count();
  EXPECT_NEAR(secondsSinceReferenceDate(), expected, 1.0);
}

// At value 50 the fill covers x 4 up to but not including 256, so 255 is the last gold pixel, 256
// is dark, and x 3 is the inset left of the fill.
TEST(FantasyProgress, HalfValueFillsFromXFourTo256) {
  FantasyProgress bar;
  bar.resize(512, 18);
  bar.setDoubleValue(50);
  ASSERT_TRUE(bar.isIndeterminate());  // the flag alone, without the pulse, keeps the fill
  const QImage image = draw(bar);
  EXPECT_TRUE(dark(at(image, 3, 9)));
  const QColor left = at(image, 4, 9);
  EXPECT_GT(left.green(), left.red() + 40) << "green end at x 4";
  const QColor right = at(image, 255, 9);
  EXPECT_GT(right.red(), 170) << "gold end at x 255";
  EXPECT_TRUE(dark(at(image, 256, 9)));
  EXPECT_TRUE(dark(at(image, 400, 9)));
  EXPECT_GT(at(image, 1, 9).red(), 40) << "track line";
}

// A new bar has value zero, so the whole interior from x 3 to 508 and rows 5 to 12 stays dark,
// while the track outline still shows on the left edge and along the top at row 2.
TEST(FantasyProgress, ZeroDrawsOnlyTheTrack) {
  FantasyProgress bar;
  bar.resize(512, 18);
  const QImage image = draw(bar);
  for (int x = 3; x <= 508; ++x) {
    for (int y = 5; y <= 12; ++y) ASSERT_TRUE(dark(at(image, x, y))) << x << ',' << y;
  }
  EXPECT_GT(at(image, 1, 9).red(), 40);
  EXPECT_GT(at(image, 256, 2).red(), 40);
}

TEST(FantasyProgress, PulseDrawsASegmentOfAQuarterWidthUntilStopped) {
  FantasyProgress bar;
  bar.resize(512, 18);
  // Called twice to show that a second start reuses the running timer instead of adding another
  // one.
  bar.startAnimation();
  bar.startAnimation();
  const auto timers = bar.findChildren<QTimer*>();
  ASSERT_EQ(timers.size(), 1);
  EXPECT_EQ(timers.front()->interval(), 80);
  EXPECT_TRUE(timers.front()->isActive());

  // The phase comes from the real clock, so the segment's position is unknown, but its width of
  // 120.96 is the same at every phase.
  const QImage pulsing = draw(bar);
  int lit = 0;
  for (int x = 3; x <= 508; ++x) lit += dark(at(pulsing, x, 9)) ? 0 : 1;
  // 120.96 wide: 120 whole pixels and one or two partly covered ones.
  EXPECT_GE(lit, 120);
  EXPECT_LE(lit, 122);

  // With the flag cleared while the timer still runs, value 25 gives a fill from 4 to 130, so x
  // 120 is lit and x 140 stays dark.
  bar.setIndeterminate(false);
  bar.setDoubleValue(25);
  EXPECT_FALSE(dark(at(draw(bar), 120, 9))) << "determinate fill while the timer runs";
  EXPECT_TRUE(dark(at(draw(bar), 140, 9)));

  bar.stopAnimation();
  EXPECT_FALSE(bar.isPulsing());
  // Stopping removes the timer object itself, not just its activity.
  EXPECT_TRUE(bar.findChildren<QTimer*>().isEmpty());
}

// Each action runs on a fresh bar that is shown first. The first processEvents delivers the
// initial paint before the filter is installed, so the count covers only repaints caused by the
// action.
TEST(FantasyProgress, ValueChangeAndStopRequestARedraw) {
  const std::function<void(FantasyProgress&)> actions[] = {
      [](FantasyProgress& bar) { bar.setDoubleValue(30); },
      [](FantasyProgress& bar) { bar.stopAnimation(); },
  };
  for (const auto& action : actions) {
    FantasyProgress bar;
    bar.resize(512, 18);
    bar.show();
    QApplication::processEvents();
    Paints paints;
    bar.installEventFilter(&paints);
    action(bar);
    QApplication::processEvents();
    EXPECT_GE(paints.count, 1);
  }
}

TEST(FantasyPanel, FramesOrnamentsAndCrestFollowTheBoundsAndStarsStayPut) {
  // Two sizes show that frames, corners and crest follow the widget's bounds while the star keeps
  // its place.
  for (const QSize size : {QSize(640, 440), QSize(400, 300)}) {
    FantasyPanel panel;
    panel.resize(size);
    const QImage image = draw(panel);
    const int w = size.width();
    const int h = size.height();
    SCOPED_TRACE(w);

    // Outer frame: the bounds inset by 14, 1.4 wide; inside it, the background.
    EXPECT_GT(std::max(at(image, 13, h / 2).red(), at(image, 14, h / 2).red()), 120);
    EXPECT_GT(std::max(at(image, w / 2, h - 15).red(), at(image, w / 2, h - 14).red()), 120);
    EXPECT_LT(at(image, 17, h / 2).red(), 50);
    // Inner frame, fainter, at 20.
    const int inner = std::max(at(image, 19, h / 2).red(), at(image, 20, h / 2).red());
    EXPECT_GT(inner, 40);
    EXPECT_LT(inner, 120);

    // Corner diamonds and their lines pointing into the panel.
    for (const QPoint corner : {QPoint(28, 28), QPoint(28, h - 28), QPoint(w - 28, 28),
                                QPoint(w - 28, h - 28)}) {
      EXPECT_GT(at(image, corner.x(), corner.y()).red(), 180) << corner.x() << ',' << corner.y();
      // sx and sy point from each corner toward the centre: +1 for left or top corners, -1 for
      // right or bottom ones. For corner (28, h - 28) on a 440-high panel, the vertical line is
      // sampled at row 387.
      const int sx = corner.x() < w / 2 ? 1 : -1;
      const int sy = corner.y() < h / 2 ? 1 : -1;
      EXPECT_GT(redAcross(image, corner.x() + 25 * sx, corner.y()), 80);
      // As with redAcross, a 1-wide vertical line may fall between columns x - 1 and x, so the
      // brighter one is used.
      EXPECT_GT(std::max(at(image, corner.x() - 1, corner.y() + 25 * sy).red(),
                         at(image, corner.x(), corner.y() + 25 * sy).red()),
                80);
    }

    // The crest sits 62 below the top edge, not above the bottom one.
    const QColor crest = at(image, w / 2, 62);
    EXPECT_GT(crest.red(), 180);
    EXPECT_GT(crest.green(), 140);
    // A dark pixel at h - 62 shows the crest is placed from the top edge and not mirrored at the
    // bottom.
    EXPECT_LT(at(image, w / 2, h - 62).red(), 50);
    // Along row 62, the ring is expected 15 to 16 pixels right of centre and the rules at ±80,
    // with a dark gap at +24 and a bright end diamond at +140.
    EXPECT_GT(std::max(at(image, w / 2 + 16, 62).red(), at(image, w / 2 + 15, 62).red()), 60)
        << "ring";
    EXPECT_GT(redAcross(image, w / 2 + 80, 62), 50) << "right rule";
    EXPECT_GT(redAcross(image, w / 2 - 80, 62), 50) << "left rule";
    EXPECT_GT(at(image, w / 2 + 140, 62).red(), 120) << "rule's end diamond";
    EXPECT_LT(redAcross(image, w / 2 + 24, 62), 50) << "gap between ring and rule";

    // The first star's 2 × 2 square has its bottom-left corner at (63, 57)
    // from the bottom-left, whatever the panel's size.
    const QColor star = at(image, 63, h - 58);
    const QColor beside = at(image, 70, h - 58);
    // The star is faint, so it is judged against a pixel on the same row at x 70 rather than
    // against a fixed threshold.
    EXPECT_GE(star.red() - beside.red(), 4);
  }
}

TEST(FantasyButton, PressedTopIsLighterAndFocusShowsACreamRing) {
  QWidget window;
  window.resize(200, 100);
  // A second button takes the focus, so the first draw shows the unfocused look; the ASSERT
  // confirms the focus really moved.
  FantasyButton button(QStringLiteral("다시 시도"), &window);
  button.setGeometry(10, 10, 120, 42);
  FantasyButton other(QStringLiteral("닫기"), &window);
  other.setGeometry(10, 60, 120, 30);
  window.show();
  window.activateWindow();
  other.setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(button.hasFocus());

  const QImage normal = draw(button);
  // setDown gives the pressed look without a click; it is reset so that later images use the
  // normal state.
  button.setDown(true);
  const QImage pressed = draw(button);
  button.setDown(false);
  EXPECT_GT(at(pressed, 60, 4).red(), at(normal, 60, 4).red() + 10);
  EXPECT_GT(at(pressed, 60, 4).green(), at(normal, 60, 4).green() + 8);
  // In the unfocused image row 3 stays below 120 red, the row where the focus ring shows up later.
  EXPECT_LT(at(normal, 60, 3).red(), 120);

  // The title: cream, centred.
  int left = 120;
  int right = -1;
  for (int y = 8; y < 34; ++y) {
    for (int x = 8; x < 112; ++x) {
      if (at(normal, x, y).red() > 200) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  ASSERT_LE(left, right) << "no title drawn";
  // A centred title leaves equal margins: left minus 0 should match 119 minus right, to within 2
  // pixels, on this 120-wide button.
  EXPECT_NEAR(left, 119 - right, 2);

  button.setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(button.hasFocus());
  const QImage focused = draw(button);
  // One point on each side, 3 pixels in from the edges of the 120 × 42 button: rows 3 and 38 (42 -
  // 1 - 3), columns 3 and 116 (120 - 1 - 3).
  for (const QPoint ring : {QPoint(60, 3), QPoint(60, 38), QPoint(3, 21), QPoint(116, 21)}) {
    const QColor colour = at(focused, ring.x(), ring.y());
    EXPECT_GT(colour.red(), 225) << ring.x() << ',' << ring.y();
    EXPECT_GT(colour.green(), 210) << ring.x() << ',' << ring.y();
    EXPECT_GT(colour.blue(), 170) << ring.x() << ',' << ring.y();
  }
}

}  // namespace
}  // namespace thassarin
