#pragma once

// Internals shared by the report engine's source files.

#include "report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

namespace kiv::report::detail {

// Text is measured in font units of 1/7200 inch (1/100 point): a font of S points is S * 100 units
// high. Lengths in these units do not depend on the resolution of any device, so the lines broken at
// layout are exactly the lines drawn on the screen, a printer or a PDF.
constexpr double kUnitsPerPoint = 100.0;
constexpr double kMmPerUnit = 25.4 / (72.0 * kUnitsPerPoint);
constexpr double kUnitsPerMm = 1.0 / kMmPerUnit;

// Fonts are shaped and drawn at a moderate pixel size and scaled to their size in units: Qt's
// FreeType engine keeps the metrics of glyphs up to a few hundred pixels in its cache and loads
// larger ones anew for every string it measures. A font of whole sixteenths of a point from 4 to
// 13 points is kPixelsPerPoint pixels a point, so that all of them share one scale and texts of
// different sizes are drawn in the same coordinates; any other size is kFontPixels high.
constexpr int kPixelsPerPoint = 16;
constexpr int kFontPixels = 128;

struct FontEntry {
    QFont font;                    // see kPixelsPerPoint
    QFontMetricsF metrics{QFont()}; // of `font`, in its pixels
    double unitsPerPixel = 1;      // font units per pixel of `font`
    double ascentMm = 0;
    double lineHeightMm = 0;       // ascent + descent + leading

    // The advance of a text, in font units.
    double width(const QString &text) const { return metrics.horizontalAdvance(text) * unitsPerPixel; }
};

// The font for a template font, built once per distinct spec (GUI thread only).
const FontEntry &fontEntry(const FontSpec &spec);

// The lines of a text item as layout shaped them, so that painting draws the glyphs found then
// instead of shaping every line again.
struct ShapedText {
    const FontEntry *font = nullptr; // the font and
    QStringList lines;               // the item's lines they were shaped for
    QList<double> widths;            // per line: its width as drawn, mm
    std::vector<std::shared_ptr<const QTextLayout>> paragraphs; // may be shared with other items
    struct Line {
        int paragraph = -1; // -1: an empty line
        int line = -1;      // in that paragraph's layout
    };
    QList<Line> lineAt; // per item line
};
// The shaped lines of a text item in that font; null when the item's lines are not those layout
// shaped (or nothing was shaped).
const ShapedText *shapedText(const Item &item, const FontEntry &fe);
// A new, empty ShapedText. It is not freed once the application object is gone (its fonts must
// not outlive it).
std::shared_ptr<ShapedText> newShapedText();

// One piece of a text: fixed text, a field binding, today's date, the sheet's number or the count
// of sheets.
struct Token {
    enum Kind { Literal, Field, Date, Page, Pages } kind = Literal;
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
