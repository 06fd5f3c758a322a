#pragma once

// Reads our own form drawings (SVG, millimetres) for layout tests: where each caption's ink lies,
// measured with the fonts the report engine draws them with, and the lines the drawing strokes.
// Needs a QGuiApplication (fonts) and report::registerFonts().

#include "report.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QStack>
#include <QXmlStreamReader>

namespace kiv::test {

struct Caption {
    QString text;
    QRectF ink; // the glyphs' extent on the sheet, mm
};

struct FormDrawing {
    QList<Caption> captions;
    QList<QLineF> strokes; // lines and the sides of stroked rectangles
    bool ok = false;
};

inline QRectF inkOf(const QString &text, const QString &family, double sizeMm, bool bold, double x, double y,
                    const QString &anchor)
{
    // measured large and scaled down: the ink does not depend on a device's resolution
    constexpr double kPixels = 1000;
    QFont font(report::fontFamily(family));
    font.setPixelSize(int(kPixels));
    font.setBold(bold);
    const QFontMetricsF fm(font);
    const double scale = sizeMm / kPixels;
    const double advance = fm.horizontalAdvance(text) * scale;
    const double left = anchor == QLatin1String("middle") ? x - advance / 2 : anchor == QLatin1String("end") ? x - advance : x;
    const QRectF r = fm.tightBoundingRect(text);
    return QRectF(left + r.left() * scale, y + r.top() * scale, r.width() * scale, r.height() * scale);
}

// The drawing's captions (plain <text>, no transform) and strokes.
inline FormDrawing readFormDrawing(const QString &path)
{
    FormDrawing d;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return d;
    QXmlStreamReader xml(&f);
    struct Style {
        QString family = QStringLiteral("Arial");
        double size = 3;
        bool bold = false;
        QString anchor;
        bool stroked = false;
    };
    QStack<Style> styles;
    styles.push(Style{});
    auto number = [&](const char *name) { return xml.attributes().value(QLatin1String(name)).toDouble(); };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (styles.size() > 1)
                styles.pop();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        Style s = styles.top();
        if (a.hasAttribute(QLatin1String("font-family")))
            s.family = a.value(QLatin1String("font-family")).toString();
        if (a.hasAttribute(QLatin1String("font-size")))
            s.size = number("font-size");
        if (a.hasAttribute(QLatin1String("font-weight")))
            s.bold = a.value(QLatin1String("font-weight")) == QLatin1String("bold");
        if (a.hasAttribute(QLatin1String("text-anchor")))
            s.anchor = a.value(QLatin1String("text-anchor")).toString();
        if (a.hasAttribute(QLatin1String("stroke")))
            s.stroked = a.value(QLatin1String("stroke")) != QLatin1String("none");
        styles.push(s);
        const QStringView name = xml.name();
        if (name == QLatin1String("text") && !a.hasAttribute(QLatin1String("transform"))) {
            const double x = number("x"), y = number("y");
            const QString text = xml.readElementText();
            styles.pop(); // readElementText consumed the end element
            if (!text.trimmed().isEmpty())
                d.captions.append({text, inkOf(text, s.family, s.size, s.bold, x, y, s.anchor)});
        } else if (name == QLatin1String("line") && s.stroked) {
            d.strokes.append(QLineF(number("x1"), number("y1"), number("x2"), number("y2")));
        } else if (name == QLatin1String("rect") && s.stroked) {
            const QRectF r(number("x"), number("y"), number("width"), number("height"));
            d.strokes << QLineF(r.topLeft(), r.topRight()) << QLineF(r.topRight(), r.bottomRight())
                      << QLineF(r.bottomLeft(), r.bottomRight()) << QLineF(r.topLeft(), r.bottomLeft());
        }
    }
    d.ok = !xml.hasError();
    return d;
}

// True when the segment runs through the rectangle (horizontal and vertical segments, as drawings have).
inline bool strikes(const QLineF &line, const QRectF &r)
{
    const double x1 = qMin(line.x1(), line.x2()), x2 = qMax(line.x1(), line.x2());
    const double y1 = qMin(line.y1(), line.y2()), y2 = qMax(line.y1(), line.y2());
    return x1 < r.right() && x2 > r.left() && y1 < r.bottom() && y2 > r.top();
}

} // namespace kiv::test
