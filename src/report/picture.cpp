// Pictures and backgrounds: SVG drawings and raster images, loaded once per file.
//
// Qt's SVG renderer draws every <text> as outlines, which makes a form drawing's PDF page
// megabytes large, slow to write and its labels unsearchable. So plain <text> elements are taken
// out of the drawing when it is loaded and drawn as text with the engine's fonts; the rest (and
// any text this does not understand, such as <tspan> or per-glyph positions) stays with
// QSvgRenderer.
#include "report_p.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace kiv::report::detail {

namespace {

// Labels are shaped once, at this pixel size (see kFontPixels), and drawn scaled to their size.
constexpr int kLabelPixels = 128;

struct SvgText {
    QTransform transform; // element space -> viewBox space
    QPointF pos;          // of the anchor, in element space
    double scale = 1;     // element units per pixel of the label's font
    double shift = 0;     // anchor offset, in font pixels
    QColor fill;
    std::shared_ptr<QTextLayout> layout; // the text on one line
};

struct Picture {
    QDateTime modified;
    std::unique_ptr<QSvgRenderer> svg; // the drawing without the texts taken out
    QList<SvgText> texts;
    QImage image;
    QString error; // why it cannot be drawn
    bool valid() const { return (svg && svg->isValid()) || !image.isNull(); }
};

// Raster pictures are read at most at about 300 dpi of the largest sheet printed (8.5 x 14 in):
// a hospital's 600-dpi scan of a form is read scaled, not refused for its size.
constexpr int kMaxShortSide = 2550;
constexpr int kMaxLongSide = 4200;
// Beyond this a picture is not a form's scan (a 600-dpi legal sheet has 43 million pixels).
constexpr qint64 kMaxPixels = qint64(120) * 1000 * 1000;

// A drawing the program makes for itself travels as a data: address, never as a file.
bool isDataAddress(const QString &path)
{
    return path.startsWith(QLatin1String("data:"));
}

// The content of "data:<type>;base64,<content>"; false when malformed.
bool decodeDataAddress(const QString &address, QString *type, QByteArray *content)
{
    const qsizetype comma = address.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    const QString head = address.mid(5, comma - 5);
    if (!head.endsWith(QLatin1String(";base64")))
        return false;
    *type = head.chopped(7).toLower();
    auto decoded = QByteArray::fromBase64Encoding(address.mid(comma + 1).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    *content = std::move(*decoded);
    return true;
}

// Reads a raster picture, scaled down to what the sheet needs. A null image with the reason in
// `error` when it cannot be read whole.
QImage readRaster(QIODevice *device, QString *error)
{
    QImageReader reader(device);
    const QSize size = reader.size();
    const QByteArray format = reader.format(); // (empty once read)
    if (!size.isValid() || size.isEmpty()) {
        *error = device->size() == 0
                     ? QStringLiteral("the file is empty")
                     : QStringLiteral("it is not a picture that can be read (%1)").arg(reader.errorString());
        return {};
    }
    if (qint64(size.width()) * size.height() > kMaxPixels) {
        *error = QStringLiteral("the picture is too large (%1 x %2 pixels)").arg(size.width()).arg(size.height());
        return {};
    }
    const bool portrait = size.height() >= size.width();
    const QSize most = portrait ? QSize(kMaxShortSide, kMaxLongSide) : QSize(kMaxLongSide, kMaxShortSide);
    QSize wanted = size;
    if (size.width() > most.width() || size.height() > most.height())
        wanted = size.scaled(most, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (wanted != size)
        reader.setScaledSize(wanted);
    // Some formats (PNG) decode the whole picture before scaling it: room for that one picture
    // (up to 8 bytes a pixel, for 16-bit scans).
    const int limit = QImageReader::allocationLimit();
    const qint64 needMb = qint64(size.width()) * size.height() * 8 / (1024 * 1024) + 1;
    if (limit > 0 && needMb > limit)
        QImageReader::setAllocationLimit(int(needMb));
    QImage image = reader.read();
    QImageReader::setAllocationLimit(limit);
    if (image.isNull()) {
        *error = QStringLiteral("the picture cannot be read whole (%1)").arg(reader.errorString());
        return {};
    }
    // A JPEG cut short still decodes (the missing part grey): its end marker tells.
    if (format == "jpeg" && device->seek(qMax<qint64>(0, device->size() - 1024))
        && !device->readAll().contains("\xff\xd9")) {
        *error = QStringLiteral("the picture is cut short (its end is missing)");
        return {};
    }
    return image;
}

// The style an element inherits.
struct SvgStyle {
    QTransform transform;
    QString family = QStringLiteral("Arial");
    double size = 16;
    bool bold = false;
    bool italic = false;
    QString anchor = QStringLiteral("start");
    QString fill = QStringLiteral("#000");
    bool plain = true; // false inside anything this reader does not follow (nested <svg>, <defs>, ...)
};

bool parseNumber(QStringView s, double *out)
{
    s = s.trimmed();
    double factor = 1;
    if (s.endsWith(QLatin1String("px")))
        s.chop(2);
    else if (s.endsWith(QLatin1String("pt"))) {
        s.chop(2);
        factor = 4.0 / 3.0;
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (ok)
        *out = v * factor;
    return ok;
}

// translate, scale, rotate and matrix; false for anything else.
bool parseTransform(const QString &text, QTransform *out)
{
    QTransform t;
    const QString s = text.simplified();
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s.at(i).isSpace() || s.at(i) == QLatin1Char(',')))
            ++i;
        if (i >= s.size())
            break;
        const qsizetype open = s.indexOf(QLatin1Char('('), i);
        const qsizetype close = s.indexOf(QLatin1Char(')'), open + 1);
        if (open < 0 || close < 0)
            return false;
        const QString name = s.mid(i, open - i).trimmed();
        QList<double> args;
        const QStringList parts =
            s.mid(open + 1, close - open - 1).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
        for (const QString &p : parts) {
            bool ok = false;
            args.append(p.toDouble(&ok));
            if (!ok)
                return false;
        }
        QTransform step;
        if (name == QLatin1String("translate") && (args.size() == 1 || args.size() == 2))
            step.translate(args[0], args.value(1));
        else if (name == QLatin1String("scale") && (args.size() == 1 || args.size() == 2))
            step.scale(args[0], args.size() == 2 ? args[1] : args[0]);
        else if (name == QLatin1String("rotate") && (args.size() == 1 || args.size() == 3)) {
            if (args.size() == 3)
                step.translate(args[1], args[2]);
            step.rotate(args[0]);
            if (args.size() == 3)
                step.translate(-args[1], -args[2]);
        } else if (name == QLatin1String("matrix") && args.size() == 6)
            step = QTransform(args[0], args[1], args[2], args[3], args[4], args[5]);
        else
            return false;
        t = step * t; // the later transform applies first
        i = close + 1;
    }
    *out = t;
    return true;
}

// Applies the presentation attributes (and a simple style="a:b; c:d") of an element.
void applyStyle(const QXmlStreamAttributes &attrs, SvgStyle *style)
{
    QHash<QString, QString> props;
    for (const QXmlStreamAttribute &a : attrs)
        props.insert(a.name().toString(), a.value().toString());
    const QString css = props.value(QStringLiteral("style"));
    for (const QString &decl : css.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = decl.indexOf(QLatin1Char(':'));
        if (colon > 0)
            props.insert(decl.left(colon).trimmed(), decl.mid(colon + 1).trimmed());
    }
    if (props.contains(QStringLiteral("transform"))) {
        QTransform t;
        if (parseTransform(props.value(QStringLiteral("transform")), &t))
            style->transform = t * style->transform;
        else
            style->plain = false;
    }
    if (props.contains(QStringLiteral("font-family"))) {
        QString family = props.value(QStringLiteral("font-family")).section(QLatin1Char(','), 0, 0).trimmed();
        family.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
        style->family = family;
    }
    if (props.contains(QStringLiteral("font-size")) && !parseNumber(props.value(QStringLiteral("font-size")), &style->size))
        style->plain = false;
    if (props.contains(QStringLiteral("font-weight"))) {
        const QString w = props.value(QStringLiteral("font-weight"));
        style->bold = w == QLatin1String("bold") || w == QLatin1String("bolder") || w.toInt() >= 600;
    }
    if (props.contains(QStringLiteral("font-style")))
        style->italic = props.value(QStringLiteral("font-style")) != QLatin1String("normal");
    if (props.contains(QStringLiteral("text-anchor")))
        style->anchor = props.value(QStringLiteral("text-anchor"));
    if (props.contains(QStringLiteral("fill")))
        style->fill = props.value(QStringLiteral("fill"));
    for (const char *unsupported : {"display", "visibility", "opacity", "fill-opacity", "stroke", "clip-path", "mask",
                                    "filter", "letter-spacing", "word-spacing", "writing-mode", "dx", "dy", "rotate",
                                    "textLength", "baseline-shift", "font-variant", "font-stretch"}) {
        const QString v = props.value(QLatin1String(unsupported));
        if (v.isEmpty())
            continue;
        // a few harmless values are fine; anything else stays with the SVG renderer
        if ((qstrcmp(unsupported, "stroke") == 0 && v == QLatin1String("none")) ||
            (qstrcmp(unsupported, "opacity") == 0 && v == QLatin1String("1")) ||
            (qstrcmp(unsupported, "fill-opacity") == 0 && v == QLatin1String("1")) ||
            (qstrcmp(unsupported, "display") == 0 && v == QLatin1String("inline")) ||
            (qstrcmp(unsupported, "visibility") == 0 && v == QLatin1String("visible")))
            continue;
        style->plain = false;
    }
}

bool isPlainElement(QStringView name)
{
    return name == QLatin1String("g") || name == QLatin1String("svg") || name == QLatin1String("a");
}

// Takes the plain <text> elements out of an SVG. Returns the drawing without them.
QByteArray takeTexts(const QByteArray &svg, QList<SvgText> *texts)
{
    // pass 1: which <text> elements are plain (characters only, simple style and position)
    QList<bool> plainText;
    QList<SvgText> found;
    {
        QXmlStreamReader r(svg);
        QList<SvgStyle> stack;
        stack.append(SvgStyle());
        int depth = 0;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                SvgStyle style = stack.last();
                const QStringView name = r.name();
                if (name == QLatin1String("svg") && depth > 0)
                    style.plain = false;
                else if (name != QLatin1String("text") && !isPlainElement(name))
                    style.plain = false;
                applyStyle(r.attributes(), &style);
                ++depth;
                if (name != QLatin1String("text")) {
                    stack.append(style);
                    continue;
                }
                // a <text>: read its content
                const QXmlStreamAttributes attrs = r.attributes();
                bool plain = style.plain;
                double x = 0, y = 0;
                const QString xs = attrs.value(QLatin1String("x")).toString();
                const QString ys = attrs.value(QLatin1String("y")).toString();
                if ((!xs.isEmpty() && !parseNumber(xs, &x)) || (!ys.isEmpty() && !parseNumber(ys, &y)))
                    plain = false;
                QString content;
                while (!r.atEnd()) {
                    r.readNext();
                    if (r.isCharacters())
                        content += r.text();
                    else if (r.isStartElement()) {
                        plain = false;
                        r.skipCurrentElement();
                    } else if (r.isEndElement())
                        break;
                }
                --depth;
                const QColor fill(style.fill);
                if (style.fill != QLatin1String("none") && !fill.isValid())
                    plain = false;
                plainText.append(plain);
                if (!plain)
                    continue;
                content = content.simplified();
                if (content.isEmpty() || style.fill == QLatin1String("none") || style.size <= 0)
                    continue;
                SvgText t;
                t.transform = style.transform;
                t.pos = QPointF(x, y);
                t.scale = style.size / kLabelPixels;
                QFont font(fontFamily(style.family));
                font.setPixelSize(kLabelPixels);
                font.setBold(style.bold);
                font.setItalic(style.italic);
                font.setHintingPreference(QFont::PreferNoHinting);
                t.layout = std::make_shared<QTextLayout>(content, font);
                t.layout->setCacheEnabled(true);
                QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
                option.setWrapMode(QTextOption::NoWrap);
                option.setTextDirection(Qt::LeftToRight);
                t.layout->setTextOption(option);
                t.layout->beginLayout();
                QTextLine line = t.layout->createLine();
                line.setLineWidth(1e9);
                t.layout->endLayout();
                const double width = line.horizontalAdvance();
                if (style.anchor == QLatin1String("middle"))
                    t.shift = -width / 2;
                else if (style.anchor == QLatin1String("end"))
                    t.shift = -width;
                t.fill = fill;
                found.append(std::move(t));
            } else if (r.isEndElement()) {
                --depth;
                if (stack.size() > 1)
                    stack.removeLast();
            }
        }
        if (r.hasError())
            return svg; // let the SVG renderer judge it
    }

    // pass 2: copy everything but the plain <text> elements
    QByteArray out;
    {
        QXmlStreamReader r(svg);
        QXmlStreamWriter w(&out);
        qsizetype textIndex = 0;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("text") && plainText.value(textIndex++)) {
                r.skipCurrentElement();
                continue;
            }
            if (r.tokenType() == QXmlStreamReader::StartDocument || r.tokenType() == QXmlStreamReader::DTD)
                continue;
            w.writeCurrentToken(r);
        }
        if (r.hasError())
            return svg;
    }
    *texts = std::move(found);
    return out;
}

std::shared_ptr<Picture> loadPicture(const QString &path, const QDateTime &modified)
{
    auto pic = std::make_shared<Picture>();
    pic->modified = modified;
    QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray content;
    const bool inMemory = isDataAddress(path);
    if (inMemory) {
        QString type;
        if (!decodeDataAddress(path, &type, &content))
            pic->error = QStringLiteral("the drawing is malformed");
        suffix = type == QLatin1String("image/svg+xml") ? QStringLiteral("svg") : QString();
    }
    if (!pic->error.isEmpty()) {
        // a malformed address: nothing to read
    } else if (suffix == QLatin1String("svg")) {
        QFile file(path);
        if (!inMemory) {
            if (file.open(QIODevice::ReadOnly))
                content = file.readAll();
            else
                pic->error = file.errorString();
        }
        if (pic->error.isEmpty()) {
            const QByteArray rest = takeTexts(content, &pic->texts);
            pic->svg = std::make_unique<QSvgRenderer>(rest);
            if (!pic->svg->isValid()) {
                pic->texts.clear();
                pic->error = content.isEmpty() ? QStringLiteral("the file is empty")
                                               : QStringLiteral("it is not an SVG drawing that can be read");
            }
        }
    } else if (suffix == QLatin1String("svgz")) {
        pic->svg = std::make_unique<QSvgRenderer>(path);
        if (!pic->svg->isValid())
            pic->error = QStringLiteral("it is not an SVG drawing that can be read");
    } else if (inMemory) {
        QBuffer buffer(&content);
        buffer.open(QIODevice::ReadOnly);
        pic->image = readRaster(&buffer, &pic->error);
    } else {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            pic->image = readRaster(&file, &pic->error);
        else
            pic->error = file.errorString();
    }
    if (pic->svg)
        pic->svg->setAspectRatioMode(Qt::IgnoreAspectRatio);
    // Told by whoever prints (pictureProblem), once, in the program's own words.
    if (!pic->valid() && pic->error.isEmpty())
        pic->error = QStringLiteral("it cannot be read");
    return pic;
}

const Picture *loaded(const QString &path)
{
    // never destroyed: renderers and images must not outlive the application object at exit
    static auto &cache = *new QHash<QString, std::shared_ptr<Picture>>;
    if (path.isEmpty())
        return nullptr;
    const QDateTime modified = isDataAddress(path) ? QDateTime() : QFileInfo(path).lastModified();
    auto it = cache.find(path);
    if (it == cache.end() || (*it)->modified != modified)
        it = cache.insert(path, loadPicture(path, modified));
    return it->get();
}

const Picture *picture(const QString &path)
{
    const Picture *pic = loaded(path);
    return pic && pic->valid() ? pic : nullptr;
}

} // namespace

void drawPicture(QPainter &painter, const QRectF &rect, const QString &path)
{
    const Picture *pic = picture(path);
    if (!pic || rect.isEmpty())
        return;
    if (!pic->svg) {
        painter.drawImage(rect, pic->image);
        return;
    }
    pic->svg->render(&painter, rect);
    if (pic->texts.isEmpty())
        return;
    const QRectF box = pic->svg->viewBoxF();
    if (box.isEmpty())
        return;
    QTransform toRect;
    toRect.translate(rect.left(), rect.top());
    toRect.scale(rect.width() / box.width(), rect.height() / box.height());
    toRect.translate(-box.left(), -box.top());
    painter.save();
    const QTransform base = painter.worldTransform();
    for (const SvgText &t : pic->texts) {
        QTransform m;
        m.translate(t.pos.x(), t.pos.y());
        m.scale(t.scale, t.scale);
        painter.setWorldTransform(m * t.transform * toRect * base);
        painter.setPen(t.fill);
        const QTextLine line = t.layout->lineAt(0);
        line.draw(&painter, QPointF(t.shift, -line.ascent())); // the baseline at the anchor
    }
    painter.restore();
}

} // namespace kiv::report::detail

namespace kiv::report {

QString pictureProblem(const QString &path)
{
    const detail::Picture *pic = detail::loaded(path);
    if (!pic || pic->valid())
        return {};
    return pic->error;
}

} // namespace kiv::report
