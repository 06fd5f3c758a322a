#pragma once

// Internals shared by the report engine's source files.

#include "report.h"

#include <QFont>
#include <QFontMetricsF>

class QPainter;

namespace kiv::report::detail {

// Text is measured and drawn in font units of 1/7200 inch (1/100 point), with fonts sized in
// pixels of that unit. Pixel-sized fonts do not depend on the resolution of any device, so the
// lines broken at layout are exactly the lines drawn on the screen, a printer or a PDF.
constexpr double kUnitsPerPoint = 100.0;
constexpr double kMmPerUnit = 25.4 / (72.0 * kUnitsPerPoint);
constexpr double kUnitsPerMm = 1.0 / kMmPerUnit;

struct FontEntry {
    QFont font;
    QFontMetricsF metrics{QFont()};
    double ascentMm = 0;
    double lineHeightMm = 0; // ascent + descent + leading
};

// The font for a template font, built once per distinct spec (GUI thread only).
const FontEntry &fontEntry(const FontSpec &spec);

// One piece of a text: fixed text, a field binding or today's date.
struct Token {
    enum Kind { Literal, Field, Date } kind = Literal;
    QString text;   // Literal
    QString source; // Field
    QString field;  // Field
};

// Splits a text into its pieces. With `error` set, a "[" that opens neither a binding, [DATE] nor
// "[[" fails with the reason; without it such text prints as it stands.
bool parseText(const QString &text, QList<Token> *tokens, QString *error = nullptr);
// "SOURCE.FIELD" or SOURCE."FIELD" of a mark; false when malformed.
bool parseMarkField(const QString &spec, QString *source, QString *field);

// Draws a picture file (SVG or raster) stretched over a rectangle; nothing for a missing or
// unreadable file. Files are loaded once (and again when they change).
void drawPicture(QPainter &painter, const QRectF &rect, const QString &path);

} // namespace kiv::report::detail
