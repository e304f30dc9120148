#pragma once

// The application's icon glyphs, drawn with QPainter so they stay crisp at every size and
// take any colour. Kept apart from the Qt Quick item so a test can paint into a QImage.

#include <QColor>
#include <QSizeF>
#include <QStringList>
#include <QStringView>

class QPainter;

namespace tavrine {

// Draws the glyph called `name` centred in a square of the smaller side of `size`, in
// `color`. An unknown name draws nothing.
void paintAppIcon(QPainter &painter, const QSizeF &size, QStringView name, const QColor &color);

bool isKnownAppIcon(QStringView name);
QStringList appIconNames();

} // namespace tavrine
