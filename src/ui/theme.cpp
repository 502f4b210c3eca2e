/*
 * Builds the launcher's Qt colours and fonts and paints its diamond ornament.
 * registerFantasyTypeface adds the typeface files to the process font database. fantasyFont then
 * asks that database which faces exist, so a font asked for before registration falls back to the
 * system font.
 */
#include "ui/theme.h"

#include <system_error>

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

namespace thassarin {
namespace {

// The typeface's faces as Qt names them: the extra-bold file registers as the
// style "ExtraBold" of the family "NanumMyeongjo" (its other family name,
// NanumMyeongjoExtraBold, resolves to the regular face in Qt).
struct Face {
  const char* family;
  const char* style;
  QFont::Weight weight;
};

constexpr Face regularFace{"NanumMyeongjo", "Regular", QFont::Normal};
constexpr Face extraBoldFace{"NanumMyeongjo", "ExtraBold", QFont::ExtraBold};

// True only when the database lists this exact style name under the family; QStringList::contains
// compares case-sensitively by default.
bool available(const Face& face) {
  return QFontDatabase::styles(QString::fromLatin1(face.family))
      .contains(QString::fromLatin1(face.style));
}

// Sets the style name as well as the weight, since the family name alone does not pick the
// extra-bold face; the size is set in pixels.
QFont fontOf(const Face& face, int size) {
  QFont font(QString::fromLatin1(face.family));
  font.setStyleName(QString::fromLatin1(face.style));
  font.setWeight(face.weight);
  font.setPixelSize(size);
  return font;
}

}  // namespace

// Each channel goes to QColor::fromRgbF as a fraction, so Colour holds its channels, alpha
// included, on a 0-to-1 scale.
QColor qColor(const Colour& colour) {
  return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
                          static_cast<float>(colour.blue), static_cast<float>(colour.alpha));
}

// Only alpha changes: fantasyGoldAt(0.5) keeps gold's red, green and blue at half opacity.
QColor fantasyGoldAt(qreal alpha) {
  QColor gold = qColor(fantasyGold);
  gold.setAlphaF(static_cast<float>(alpha));
  return gold;
}

// Tries three faces in order: extra-bold only when bold is asked, then regular, then the general
// system font. For example, a bold request with only the regular file registered gives the regular
// face.
QFont fantasyFont(int size, bool bold) {
  if (bold && available(extraBoldFace)) return fontOf(extraBoldFace, size);
  if (available(regularFace)) return fontOf(regularFace, size);
  QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  system.setPixelSize(size);
  return system;
}

// The error_code overload stops a failing status query from throwing, and such a file is skipped
// like a missing one. The result of addApplicationFont is not checked.
void registerFantasyTypeface(const std::filesystem::path& fontsFolder) {
  for (const char* name : {"NanumMyeongjo-Regular.ttf", "NanumMyeongjo-ExtraBold.ttf"}) {
    const std::filesystem::path file = fontsFolder / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
  }
}

// The vertices go top, right, bottom, left. With centre (10, 10) and r 4 they are (10, 6), (14,
// 10), (10, 14) and (6, 10).
void diamond(QPainter& painter, QPointF centre, qreal r) {
  QPainterPath path;
  path.moveTo(centre.x(), centre.y() - r);
  path.lineTo(centre.x() + r, centre.y());
  path.lineTo(centre.x(), centre.y() + r);
  path.lineTo(centre.x() - r, centre.y());
  path.closeSubpath();
  painter.fillPath(path, painter.brush());
}

}  // namespace thassarin
