// The launcher's look shared by the window and the themed controls: colours,
// the typeface and the diamond ornament.
#pragma once

#include <filesystem>

#include <QColor>
#include <QFont>
#include <QPointF>

#include "app/settings.h"

class QPainter;

namespace thassarin {

QColor qColor(const Colour& colour);

// fantasyGold with its alpha replaced.
QColor fantasyGoldAt(qreal alpha);

// The typeface at this size in points (one point is one device-independent
// pixel): the extra-bold NanumMyeongjo face when bold, else the regular face;
// the regular face when the asked one is missing; the system font at that size
// when neither exists (regular weight, also for bold requests). Never fails.
QFont fantasyFont(int size, bool bold = false);

// Registers, for this process, the typeface files NanumMyeongjo-Regular.ttf and
// NanumMyeongjo-ExtraBold.ttf of this folder; a missing file is skipped.
void registerFantasyTypeface(const std::filesystem::path& fontsFolder);

// Fills the diamond (x, y - r) → (x + r, y) → (x, y + r) → (x - r, y) around
// the centre with the painter's brush; strokes nothing, changes no colour.
void diamond(QPainter& painter, QPointF centre, qreal r);

}  // namespace thassarin
