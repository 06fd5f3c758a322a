// The one paint routine (screen, printer, PDF) and the PDF and printer outputs.
#include "report_p.h"
#include "safefile.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QVarLengthArray>

namespace kiv::report {

using namespace detail;

namespace {

// A width of zero or below falls back to 0.2 mm, so an item without a line width still gets a
// visible rule; miter joins keep frame corners sharp.
QPen linePen(double width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    QPen pen(Qt::black, width > 0 ? width : 0.2, Qt::SolidLine, cap, Qt::MiterJoin);
    return pen;
}

// What the paint routine has set on the painter, so that items change only what differs: texts
// are drawn in the scaled coordinates of their font (one scale serves the usual sizes), and the
// rules of frames, lines and underlines are gathered by pen and stroked together at the end of the
// sheet. Everything is black on the background, so the order of texts and rules does not show.
class PaintState {
public:
    // The base transform is taken when the state is built, so the painter must already be in sheet
    // millimetres by then; toSheet returns to exactly this transform.
    explicit PaintState(QPainter &p) : m_painter(p), m_base(p.worldTransform()) {}

    // sheet millimetres
    void toSheet()
    {
        if (m_scale != 1) {
            m_painter.setWorldTransform(m_base);
            m_scale = 1;
        }
    }
    // sheet millimetres divided by `scale`
    void toText(double scale)
    {
        if (m_scale != scale) {
            // The scale is applied before the base, so text coordinate x lands at x × scale mm;
            // with scale 0.05, a point at 200 lies 10 mm across the sheet.
            m_painter.setWorldTransform(QTransform::fromScale(scale, scale) * m_base);
            m_scale = scale;
        }
    }
    void setFont(const FontEntry &fe)
    {
        // Entries are compared by address, so two distinct entries with equal fonts still cause a
        // setFont.
        if (m_font != &fe) {
            m_painter.setFont(fe.font);
            m_font = &fe;
        }
    }
    void setTextPen()
    {
        if (!m_textPen) {
            m_painter.setPen(Qt::black);
            m_textPen = true;
        }
    }
    // the painter's pen, font or transform were set by someone else
    void changed()
    {
        m_font = nullptr;
        m_textPen = false;
        // A scale of 0 matches no requested scale, so the next toSheet or toText always sets the
        // transform again.
        m_scale = m_painter.worldTransform() == m_base ? 1 : 0;
    }

    void stroke(double width, Qt::PenCapStyle cap, const QLineF &line)
    {
        // Lines are grouped by exact width and cap, and each group is drawn with one pen; each
        // distinct width costs one more setPen.
        for (Rules &r : m_rules) {
            if (r.width == width && r.cap == cap) {
                r.lines.append(line);
                return;
            }
        }
        m_rules.append({width, cap, {line}});
    }
    void strokeAll()
    {
        if (m_rules.isEmpty())
            return;
        // Lines were recorded in sheet millimetres, so they must be drawn under the base
        // transform.
        toSheet();
        for (const Rules &r : m_rules) {
            m_painter.setPen(linePen(r.width, r.cap));
            m_painter.drawLines(r.lines.constData(), int(r.lines.size()));
        }
        m_rules.clear();
        // The rule pens replaced the black text pen, so the next text must set it again.
        m_textPen = false;
    }

private:
    struct Rules {
        double width;
        Qt::PenCapStyle cap;
        QList<QLineF> lines;
    };
    QPainter &m_painter;
    const QTransform m_base;
    double m_scale = 1; // of the painter's transform to m_base; 0: neither
    const FontEntry *m_font = nullptr;
    bool m_textPen = false;
    QList<Rules> m_rules;
};

// Each of the letters l, t, r, b anywhere in the frame string draws that side, and a repeated
// letter draws it once; square caps fill the corners where two sides meet.
void drawFrame(const Item &item, PaintState &state)
{
    if (item.frame.isEmpty())
        return;
    const QRectF r = item.rect;
    const double w = item.lineWidth;
    if (item.frame.contains(QLatin1Char('l')))
        state.stroke(w, Qt::SquareCap, QLineF(r.topLeft(), r.bottomLeft()));
    if (item.frame.contains(QLatin1Char('t')))
        state.stroke(w, Qt::SquareCap, QLineF(r.topLeft(), r.topRight()));
    if (item.frame.contains(QLatin1Char('r')))
        state.stroke(w, Qt::SquareCap, QLineF(r.topRight(), r.bottomRight()));
    if (item.frame.contains(QLatin1Char('b')))
        state.stroke(w, Qt::SquareCap, QLineF(r.bottomLeft(), r.bottomRight()));
}

// The width of each line in mm: as layout measured it, or measured now.
void measuredWidths(const Item &item, const FontEntry &fe, const ShapedText *shaped, QVarLengthArray<double, 16> *widths)
{
    // When shaped text is given, its widths list must have an entry for every line; otherwise each
    // line is measured in font units and converted, and empty lines count as 0 without measuring.
    const qsizetype n = item.lines.size();
    widths->resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QString &line = item.lines.at(i);
        (*widths)[i] = shaped ? shaped->widths.at(i) : line.isEmpty() ? 0 : fe.width(line) * kMmPerUnit;
    }
}

// Places the block vertically, queues any underlines as rules, and clips only when the text
// overflows the box. It then draws each line in the font's pixel coordinates, by word for
// justified wrapped lines, by shaped QTextLine where one exists, or else as a plain string.
void drawText(QPainter &p, const Item &item, PaintState &state)
{
    const FontEntry &fe = fontEntry(item.font);
    const QRectF r = item.rect;
    const qsizetype n = item.lines.size();
    const double step = fe.lineHeightMm + item.lineSpacing;
    const double blockHeight = n > 0 ? n * fe.lineHeightMm + (n - 1) * item.lineSpacing : 0;
    double top = r.top() + kTextPaddingY;
    // Centring ignores the padding: a 20 mm box at top 10 holding two 5 mm lines with 1 mm spacing
    // (block 11 mm) starts its text at 10 + (20 − 11) / 2 = 14.5.
    if (item.valign == VAlign::Center)
        top = r.top() + (r.height() - blockHeight) / 2;
    else if (item.valign == VAlign::Bottom)
        top = r.bottom() - kTextPaddingY - blockHeight;

    if (item.underlines) {
        // ruled lines under every text line, down to the bottom of the box
        const double width = item.lineWidth * 0.5 > 0.1 ? item.lineWidth * 0.5 : 0.1;
        // Each underline sits half the spacing below its text line, and the rules keep going one
        // step apart until the box ends. With top 12, line height 5 and spacing 1, they fall at
        // 17.5, 23.5 and so on; the 1e-6 keeps a rule that lands exactly on the bottom edge.
        const double first = top + fe.lineHeightMm + item.lineSpacing / 2;
        for (double y = first; y <= r.bottom() + 1e-6; y += step)
            state.stroke(width, Qt::FlatCap, QLineF(r.left(), y, r.right(), y));
    }
    if (n == 0)
        return;

    const ShapedText *shaped = shapedText(item, fe);
    const double avail = r.width() - 2 * kTextPaddingX;
    QVarLengthArray<double, 16> widths;
    measuredWidths(item, fe, shaped, &widths);
    // A centred block taller than its box starts above the box, which counts as overflow just as
    // running past the bottom does; the width test allows 1e-3 of a font unit.
    bool overflow = top < r.top() - 1e-6 || top + blockHeight > r.bottom() + 1e-6;
    for (qsizetype i = 0; i < n && !overflow; ++i)
        overflow = widths[i] > avail + 1e-3 * kMmPerUnit;

    // only text that does not fit is cut at the box
    if (overflow) {
        // The clip is set in sheet coordinates inside save, so restore removes it together with
        // the font, pen and transform; hence changed() after the restore.
        state.toSheet();
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    // in pixels of the entry's font
    const double mmPerPixel = kMmPerUnit * fe.unitsPerPixel;
    // From here, one unit is one pixel of the entry's font, so every millimetre position is
    // divided by mmPerPixel.
    state.toText(mmPerPixel);
    state.setTextPen();
    const double left = (r.left() + kTextPaddingX) / mmPerPixel;
    const double availPixels = avail / mmPerPixel;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &line = item.lines.at(i);
        if (line.isEmpty())
            continue;
        const double baseline = (top + i * step + fe.ascentMm) / mmPerPixel;
        // Only lines that were wrapped are justified, so the last line of a paragraph keeps left
        // alignment; lineWrapped.value gives false for a missing index.
        if (item.align == HAlign::Justify && item.lineWrapped.value(i) && line.contains(QLatin1Char(' '))) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() > 1) {
                double total = 0;
                QVarLengthArray<double, 16> ws;
                ws.reserve(words.size());
                for (const QString &w : words) {
                    ws.append(fe.metrics.horizontalAdvance(w));
                    total += ws.last();
                }
                // The leftover width is shared equally between the words: 1000 px available and
                // three words of 300, 300 and 200 px give a 100 px gap. Runs of spaces count as
                // one because empty parts are skipped.
                const double gap = (availPixels - total) / (words.size() - 1);
                state.setFont(fe);
                double x = left;
                for (qsizetype w = 0; w < words.size(); ++w) {
                    p.drawText(QPointF(x, baseline), words.at(w));
                    x += ws[w] + gap;
                }
                continue;
            }
        }
        double x = left;
        if (item.align == HAlign::Center)
            x += (avail - widths[i]) / 2 / mmPerPixel;
        else if (item.align == HAlign::Right)
            x += (avail - widths[i]) / mmPerPixel;
        // A paragraph index below 0 marks a line with no shaped layout, which falls through to
        // drawText.
        if (shaped && shaped->lineAt.at(i).paragraph >= 0) {
            const ShapedText::Line at = shaped->lineAt.at(i);
            const QTextLine shapedLine = shaped->paragraphs[at.paragraph]->lineAt(at.line);
            // QTextLine::draw draws at the line's own position in its layout, so that position and
            // the ascent are subtracted to put its baseline at the computed one.
            shapedLine.draw(&p, QPointF(x - shapedLine.x(), baseline - shapedLine.y() - shapedLine.ascent()));
            continue;
        }
        state.setFont(fe);
        p.drawText(QPointF(x, baseline), line);
    }
    if (overflow) {
        p.restore();
        state.changed();
    }
}

} // namespace

// Uses the same width test as drawText, but judges height alone against the room left by the
// alignment: the full height when centred, the height less one padding otherwise. Non-text items
// and items without lines are never cut.
bool isTextCut(const Item &item)
{
    if (item.kind != Item::Text || item.lines.isEmpty())
        return false;
    const FontEntry &fe = fontEntry(item.font);
    const QRectF r = item.rect;
    const qsizetype n = item.lines.size();
    const double blockHeight = n * fe.lineHeightMm + (n - 1) * item.lineSpacing;
    const double room = item.valign == VAlign::Center ? r.height() : r.height() - kTextPaddingY;
    if (blockHeight > room + 1e-6)
        return true;
    const double avail = r.width() - 2 * kTextPaddingX;
    QVarLengthArray<double, 16> widths;
    measuredWidths(item, fe, shapedText(item, fe), &widths);
    for (const double w : widths)
        if (w > avail + 1e-3 * kMmPerUnit)
            return true;
    return false;
}

namespace {

void drawCheckMark(QPainter &p, const Item &item)
{
    // the check mark fills most of a square of the font's size, centred in the box (never beyond it)
    const QRectF r = item.rect;
    // Points convert to millimetres at 25.4 / 72, so a 10 pt font gives a 3.53 mm square, further
    // limited by the box.
    const double em = item.font.size * 25.4 / 72.0;
    const double side = 0.85 * qMin(em, qMin(r.width(), r.height()));
    if (side <= 0)
        return;
    const QRectF sq(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    const double pen = side * 0.14;
    // The square is inset by half the pen width so the round stroke stays inside it.
    const QRectF in = sq.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    QPainterPath path;
    // The stroke starts on the left edge at 55% of the height, dips to the bottom at 38% of the
    // width and rises to the top right corner.
    path.moveTo(in.left(), in.top() + in.height() * 0.55);
    path.lineTo(in.left() + in.width() * 0.38, in.bottom());
    path.lineTo(in.right(), in.top());
    p.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

} // namespace

void paintPage(QPainter &painter, const LaidOutPage &page)
{
    QPaintDevice *device = painter.device();
    if (!device)
        return;
    painter.save();
    // At 1200 dpi one millimetre is 1200 / 25.4 ≈ 47.2 device units; save and restore keep this
    // scale from leaking to the caller.
    painter.scale(device->logicalDpiX() / 25.4, device->logicalDpiY() / 25.4); // sheet millimetres
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setBrush(Qt::NoBrush);
    // Built after the scaling, so the state's base is the millimetre transform.
    PaintState state(painter);
    for (const Item &item : page.items) {
        switch (item.kind) {
        case Item::Text:
            drawText(painter, item, state);
            drawFrame(item, state);
            break;
        case Item::Background:
        case Item::Picture:
            state.toSheet();
            drawPicture(painter, item.rect, item.imagePath);
            // The painter was used outside the state, so nothing it tracked is assumed afterwards.
            state.changed();
            break;
        case Item::Mark:
            if (item.checked) {
                state.toSheet();
                drawCheckMark(painter, item);
                state.changed();
            }
            drawFrame(item, state);
            break;
        case Item::Line:
            // The rect's top-left is the start and its width and height are the offset to the end
            // point, so a negative extent points the line up or left.
            state.stroke(item.lineWidth, Qt::FlatCap,
                         QLineF(item.rect.topLeft(), item.rect.topLeft() + QPointF(item.rect.width(), item.rect.height())));
            break;
        case Item::Rect:
            // Rectangles are drawn at once with their own pen instead of being gathered as rules.
            state.toSheet();
            painter.setPen(linePen(item.lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.rect);
            state.changed();
            break;
        }
    }
    // Gathered frames, lines and underlines are drawn last, so they lie above every picture on the
    // page.
    state.strokeAll();
    painter.restore();
}

namespace {

QPageSize pageSize(const QSizeF &paper)
{
    // ExactMatch keeps the size given in millimetres instead of snapping it to a nearby standard
    // paper.
    return QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

// Returns an empty string on success and a message otherwise; SafeFile is cancelled if painting
// cannot start and committed only after the writer's scope has closed.
QString writePdf(const Report &report, const QString &path, const QString &title)
{
    if (report.pages.isEmpty())
        return QStringLiteral("The report has no pages to write.");
    // Called before any text is measured or drawn.
    registerFonts();
    SafeFile file(path);
    if (!file.open())
        return file.errorString();
    {
        QPdfWriter writer(file.device());
        const QString version = QCoreApplication::applicationVersion();
        writer.setCreator(version.isEmpty() ? QStringLiteral("KIV") : QStringLiteral("KIV %1").arg(version));
        writer.setTitle(title);
        // This resolution is the logical DPI that paintPage turns into its millimetre scale.
        writer.setResolution(1200);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The first page's size must be set before begin; each later page gets its size just
        // before newPage.
        writer.setPageSize(pageSize(report.pages.first().paper));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancel();
            return QStringLiteral("The PDF file %1 cannot be written.").arg(path);
        }
        for (qsizetype i = 0; i < report.pages.size(); ++i) {
            if (i > 0) {
                writer.setPageSize(pageSize(report.pages.at(i).paper));
                writer.newPage();
            }
            paintPage(painter, report.pages.at(i));
        }
        painter.end();
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QString print(const Report &report, QPrinter &printer)
{
    if (report.pages.isEmpty())
        return QStringLiteral("The report has no pages to print.");
    registerFonts();
    // Page numbers are 1-based. For a 5-page report, a chosen range of 3 to 9 prints 3 to 5, a
    // range starting at 7 is refused, and a toPage of 0 means up to the end.
    int from = 1, to = int(report.pages.size());
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(to, printer.toPage() > 0 ? printer.toPage() : to);
        if (from > to)
            return QStringLiteral("The pages chosen are not in the report.");
    }
    // With full page on, the painter's origin is the paper corner, so sheet millimetres are not
    // shifted by the printer's margins.
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(pageSize(report.pages.at(from - 1).paper));
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("The printer could not be started.");
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            printer.setPageSize(pageSize(report.pages.at(i - 1).paper));
            if (!printer.newPage()) {
                painter.end();
                // i − 1 is the last page already sent, and the painter is ended before returning.
                return QStringLiteral("The printer stopped after page %1.").arg(i - 1);
            }
        }
        paintPage(painter, report.pages.at(i - 1));
    }
    if (!painter.end())
        return QStringLiteral("The printer could not finish the report.");
    return {};
}

} // namespace kiv::report
