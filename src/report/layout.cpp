// Layout: a template and its data sources become sheets of positioned items.
#include "report_p.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kiv::report {

using namespace detail;

QList<const Item *> LaidOutPage::find(const QString &objectName) const
{
    QList<const Item *> found;
    for (const Item &item : items)
        if (item.objectName.compare(objectName, Qt::CaseInsensitive) == 0)
            found.append(&item);
    return found;
}

namespace {

constexpr double kEpsilon = 1e-6;

// A token with its source found once per layout.
struct Piece {
    Token::Kind kind = Token::Literal;
    QString text;
    DataSource *source = nullptr; // null: the binding prints nothing
    QString field;
    QString sourceName;
};

struct CompiledObject {
    const TemplateObject *obj = nullptr;
    QList<Piece> pieces;          // Text
    DataSource *markSource = nullptr; // Mark
    QString markField;
    const FontEntry *font = nullptr;
    QString imagePath;            // Picture
};

struct CompiledBand {
    const Band *band = nullptr;
    DataSource *source = nullptr;
    QList<CompiledObject> objects;
};

struct Context {
    DataSource *bandSource = nullptr;
    int row = -1;
};

struct BandInstance {
    QList<Item> items; // relative to the band's top-left corner
    double height = 0;
    bool keepWhole = false;
    bool keepWithNext = false;
    bool columnHeader = false;
    bool grows = false; // holds growing text: it may break between lines, else it moves whole
    int header = -1; // data bands: the column header (index in the page's band sequence) they continue under
};

// Stand-ins for the sheet numbers in a text until all sheets are laid out.
constexpr QChar kPageMark(0xE000);
constexpr QChar kPagesMark(0xE001);

// Breaks texts into the lines that are drawn; with wrap, at word boundaries within the width (a
// word longer than the width is broken where it must). Measures each line and keeps the shaped
// lines for painting. A paragraph that comes again in the same font (a column's repeated values,
// a band's fixed captions) is shaped once per layout.
class LineBreaker {
public:
    void breakLines(Item *item, const FontEntry &fe, bool wrap);

private:
    // A paragraph laid out on lines of one width.
    struct Broken {
        std::shared_ptr<QTextLayout> layout;
        QStringList lines;    // without the blanks that end a wrapped line
        QList<double> widths; // pixels of the font
    };
    struct Paragraph {
        double natural = 0;                 // its advance on one line, trailing blanks included (pixels)
        std::shared_ptr<QTextLayout> whole; // laid out on one line; null until needed
        QHash<double, Broken> wrapped;      // by the width it was broken at
    };
    // A whole text as broken in a box.
    struct Text {
        bool wrap;
        double width;
        QStringList lines;
        QList<bool> lineWrapped;
        QList<double> lineWidths;
        std::shared_ptr<const ShapedText> shaped;
    };
    static std::shared_ptr<QTextLayout> newLayout(const QString &para, const FontEntry &fe);
    static Broken broken(std::shared_ptr<QTextLayout> layout, double width);

    QHash<const FontEntry *, QHash<QString, Paragraph>> m_paragraphs;
    QHash<const FontEntry *, QHash<QString, QList<Text>>> m_texts;
};

std::shared_ptr<QTextLayout> LineBreaker::newLayout(const QString &para, const FontEntry &fe)
{
    auto tl = std::make_shared<QTextLayout>(para, fe.font);
    tl->setCacheEnabled(true); // keep the glyphs for painting
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight); // as the paint routine's painter draws text
    tl->setTextOption(option);
    return tl;
}

// Lays out the rest of a layout whose first line has been created (or none) on lines of the width.
LineBreaker::Broken LineBreaker::broken(std::shared_ptr<QTextLayout> layout, double width)
{
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
        line.setLineWidth(width);
    layout->endLayout();
    Broken b;
    const QString &para = layout->text();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const qsizetype start = line.textStart();
        qsizetype end = start + line.textLength();
        while (end > start && para.at(end - 1).isSpace())
            --end;
        b.lines.append(para.mid(start, end - start));
        b.widths.append(end > start ? line.naturalTextWidth() : 0);
    }
    b.layout = std::move(layout);
    return b;
}

void LineBreaker::breakLines(Item *item, const FontEntry &fe, bool wrap)
{
    if (item->text.isEmpty())
        return;
    // in pixels of the entry's font
    const double width = qMax(1.0, (item->rect.width() - 2 * kTextPaddingX) * kUnitsPerMm) / fe.unitsPerPixel;
    QList<Text> &sameText = m_texts[&fe][item->text];
    for (const Text &t : std::as_const(sameText)) {
        if (t.wrap == wrap && t.width == width) {
            item->lines = t.lines;
            item->lineWrapped = t.lineWrapped;
            item->lineWidths = t.lineWidths;
            item->shaped = t.shaped;
            return;
        }
    }
    const double mmPerPixel = fe.unitsPerPixel * kMmPerUnit;
    const std::shared_ptr<ShapedText> shaped = newShapedText();
    auto add = [&](const QString &line, double pixels, bool wrapped, ShapedText::Line at) {
        item->lines.append(line);
        item->lineWrapped.append(wrapped);
        item->lineWidths.append(pixels * mmPerPixel);
        shaped->lineAt.append(at);
    };
    QHash<QString, Paragraph> &known = m_paragraphs[&fe];
    const auto addParagraph = [&](const QString &para) {
        if (para.isEmpty()) {
            add(para, 0, false, {});
            return;
        }
        auto it = known.find(para);
        if (it == known.end()) {
            // the whole paragraph on one line first: its advance, trailing blanks included; a
            // paragraph too wide is then broken in the same layout, so it is shaped once
            std::shared_ptr<QTextLayout> tl = newLayout(para, fe);
            tl->beginLayout();
            QTextLine first = tl->createLine();
            first.setLineWidth(1e9); // bounded to the largest width a line takes
            Paragraph p;
            p.natural = first.horizontalAdvance();
            if (!wrap || p.natural <= width) {
                tl->endLayout();
                p.whole = std::move(tl);
            } else {
                first.setLineWidth(width);
                p.wrapped.insert(width, broken(std::move(tl), width));
            }
            it = known.insert(para, std::move(p));
        }
        Paragraph &p = *it;
        const int index = int(shaped->paragraphs.size());
        if (!wrap || p.natural <= width) {
            if (!p.whole) {
                p.whole = newLayout(para, fe);
                p.whole->beginLayout();
                p.whole->createLine().setLineWidth(1e9);
                p.whole->endLayout();
            }
            shaped->paragraphs.push_back(p.whole);
            add(para, p.natural, false, {index, 0});
            return;
        }
        auto b = p.wrapped.find(width);
        if (b == p.wrapped.end()) {
            std::shared_ptr<QTextLayout> tl = newLayout(para, fe);
            tl->beginLayout();
            b = p.wrapped.insert(width, broken(std::move(tl), width));
        }
        shaped->paragraphs.push_back(b->layout);
        const qsizetype n = b->lines.size();
        for (qsizetype i = 0; i < n; ++i)
            add(b->lines.at(i), b->widths.at(i), i + 1 < n, {index, int(i)});
    };
    if (!item->text.contains(QLatin1Char('\n')))
        addParagraph(item->text);
    else
        for (const QString &para : item->text.split(QLatin1Char('\n')))
            addParagraph(para);
    shaped->font = &fe;
    shaped->lines = item->lines;
    shaped->widths = item->lineWidths;
    item->shaped = shaped;
    sameText.append({wrap, width, item->lines, item->lineWrapped, item->lineWidths, shaped});
}

class Engine {
public:
    Engine(const DataSources &sources, const LayoutOptions &options)
        : m_sources(sources), m_options(options),
          m_date(options.today.toString(QStringLiteral("MM/dd/yyyy")))
    {
    }

    void layoutPage(const TemplatePage &page, int pageIndex, Report *report);
    // Sets the sheet numbers into the texts that show them, and gathers the cuts.
    void finish(Report *report);

private:
    void fit(Item *item, const CompiledObject &co) const;
    CompiledObject compile(const TemplateObject &obj);
    QString fieldText(DataSource *source, const QString &field, const Context &ctx) const;
    Item makeItem(const CompiledObject &co, const Context &ctx) const;
    BandInstance buildBand(const CompiledBand &cb, const Context &ctx) const;
    QString resolveImage(const QString &name) const
    {
        return (name.isEmpty() || !m_options.resolveImage) ? QString() : m_options.resolveImage(name);
    }

    const DataSources &m_sources;
    const LayoutOptions &m_options;
    const QString m_date;
    mutable LineBreaker m_lines;
};

CompiledObject Engine::compile(const TemplateObject &obj)
{
    CompiledObject co;
    co.obj = &obj;
    switch (obj.kind) {
    case ObjectKind::Text: {
        co.font = &fontEntry(obj.font);
        QList<Token> tokens;
        parseText(obj.text, &tokens); // lenient: text set by the program prints as it stands
        co.pieces.reserve(tokens.size());
        for (const Token &t : tokens) {
            Piece p{t.kind, t.text, nullptr, t.field, t.source};
            if (t.kind == Token::Field) {
                DataSource *src = m_sources.find(t.source);
                if (src && src->hasField(t.field))
                    p.source = src;
            }
            co.pieces.append(std::move(p));
        }
        break;
    }
    case ObjectKind::Mark: {
        QString source, field;
        if (parseMarkField(obj.field, &source, &field)) {
            DataSource *src = m_sources.find(source);
            if (src && src->hasField(field)) {
                co.markSource = src;
                co.markField = field;
            }
        }
        break;
    }
    case ObjectKind::Picture:
        co.imagePath = resolveImage(obj.image);
        break;
    case ObjectKind::Line:
    case ObjectKind::Rect:
        break;
    }
    return co;
}

QString Engine::fieldText(DataSource *source, const QString &field, const Context &ctx) const
{
    if (!source)
        return {};
    const int row = source == ctx.bandSource ? ctx.row : source->currentRow();
    if (row < 0 || row >= source->rowCount())
        return {};
    return source->text(row, field);
}

double textHeight(const Item &item, const FontEntry &fe)
{
    const qsizetype n = item.lines.size();
    if (n == 0)
        return 0;
    return n * fe.lineHeightMm + (n - 1) * item.lineSpacing + 2 * kTextPaddingY;
}

Item Engine::makeItem(const CompiledObject &co, const Context &ctx) const
{
    const TemplateObject &obj = *co.obj;
    Item item;
    item.rect = obj.rect;
    item.objectName = obj.name;
    item.lineWidth = obj.lineWidth;
    switch (obj.kind) {
    case ObjectKind::Text: {
        item.kind = Item::Text;
        item.font = obj.font;
        item.align = obj.align;
        item.valign = obj.valign;
        item.underlines = obj.underlines;
        item.lineSpacing = obj.lineSpacing;
        item.frame = obj.frame;
        QString text;
        for (const Piece &p : co.pieces) {
            switch (p.kind) {
            case Token::Literal:
                text += p.text;
                break;
            case Token::Date:
                text += m_date;
                break;
            case Token::Field:
                text += fieldText(p.source, p.field, ctx);
                break;
            case Token::Page:
                text += kPageMark;
                item.numbered = true;
                break;
            case Token::Pages:
                text += kPagesMark;
                item.numbered = true;
                break;
            }
        }
        if (text.contains(QLatin1Char('\r'))) {
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        }
        if (text.contains(QLatin1Char('\t')))
            text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        item.text = std::move(text);
        item.wrap = obj.wordWrap;
        m_lines.breakLines(&item, *co.font, obj.wordWrap);
        if (obj.stretch != Stretch::Fixed) {
            // a ruled box keeps room for the rule under its last line, half a line gap below it
            const double rule = obj.underlines && !item.lines.isEmpty() ? qMax(0.0, obj.lineSpacing / 2 - kTextPaddingY) : 0;
            item.rect.setHeight(qMax(obj.rect.height(), textHeight(item, *co.font) + rule));
        }
        else if (!item.numbered)
            fit(&item, co);
        break;
    }
    case ObjectKind::Mark:
        item.kind = Item::Mark;
        item.font = obj.font;
        item.frame = obj.frame;
        item.text = fieldText(co.markSource, co.markField, ctx);
        item.checked = item.text.trimmed() == QLatin1String("P");
        break;
    case ObjectKind::Line:
        item.kind = Item::Line;
        break;
    case ObjectKind::Rect:
        item.kind = Item::Rect;
        break;
    case ObjectKind::Picture:
        item.kind = Item::Picture;
        item.imagePath = co.imagePath;
        break;
    }
    return item;
}

BandInstance Engine::buildBand(const CompiledBand &cb, const Context &ctx) const
{
    BandInstance inst;
    inst.height = cb.band->height;
    inst.items.reserve(cb.objects.size());
    for (const CompiledObject &co : cb.objects) {
        Item item = makeItem(co, ctx);
        item.band = cb.band->name;
        item.row = ctx.bandSource ? ctx.row : -1;
        if (co.obj->kind == ObjectKind::Text && co.obj->stretch != Stretch::Fixed) {
            inst.height = qMax(inst.height, item.rect.bottom());
            item.grows = !item.lines.isEmpty();
            inst.grows = inst.grows || item.grows;
        }
        inst.items.append(std::move(item));
    }
    for (qsizetype i = 0; i < cb.objects.size(); ++i) {
        if (cb.objects.at(i).obj->stretch != Stretch::BandMax)
            continue;
        QRectF &r = inst.items[i].rect;
        if (inst.height > r.top())
            r.setHeight(qMax(r.height(), inst.height - r.top()));
    }
    return inst;
}


// How many lines of an item's font its box holds (at least one: a box lower than a line shows it).
int linesHeld(const Item &item, const FontEntry &fe)
{
    const double room = item.valign == VAlign::Center ? item.rect.height() : item.rect.height() - kTextPaddingY;
    const double step = fe.lineHeightMm + item.lineSpacing;
    return qMax(1, int(std::floor((room + item.lineSpacing + kEpsilon) / step)));
}

bool linesFit(const Item &item, const FontEntry &fe)
{
    if (item.lines.size() > linesHeld(item, fe))
        return false;
    const double avail = item.rect.width() - 2 * kTextPaddingX + 1e-3 * kMmPerUnit;
    for (const double w : item.lineWidths)
        if (w > avail)
            return false;
    return true;
}

// The longest start of a line that fits the width with "…" after it, ending at a word where one
// ends in its second half.
QString elided(const QString &line, const FontEntry &fe, double availMm)
{
    static const QString ellipsis(QChar(0x2026));
    const auto width = [&](const QString &t) { return fe.width(t) * kMmPerUnit; };
    if (width(ellipsis) > availMm)
        return ellipsis;
    qsizetype lo = 0, hi = line.size();
    while (lo < hi) { // the largest k whose start fits
        const qsizetype mid = (lo + hi + 1) / 2;
        if (width(QStringView(line).left(mid).trimmed().toString() + ellipsis) <= availMm)
            lo = mid;
        else
            hi = mid - 1;
    }
    qsizetype k = lo;
    const qsizetype space = line.lastIndexOf(QLatin1Char(' '), k > 0 ? k - 1 : 0);
    if (k < line.size() && space > k / 2 && k > 0)
        k = space;
    return QStringView(line).left(k).trimmed().toString() + ellipsis;
}

void Engine::fit(Item *item, const CompiledObject &co) const
{
    const FontEntry *fe = co.font;
    if (item->lines.isEmpty() || linesFit(*item, *fe))
        return;
    const TemplateObject &obj = *co.obj;
    if (obj.shrink) {
        // smaller in steps of a quarter point, down to the floor
        const double minSize = obj.font.size > 6 ? qMax(6.0, std::ceil(obj.font.size * 0.7 * 4) / 4) : obj.font.size;
        for (double size = std::floor(obj.font.size * 4 - 1) / 4; size >= minSize - kEpsilon; size -= 0.25) {
            Item smaller = *item;
            smaller.font.size = size;
            smaller.lines.clear();
            smaller.lineWrapped.clear();
            smaller.lineWidths.clear();
            smaller.shaped.reset();
            const FontEntry &sfe = fontEntry(smaller.font);
            m_lines.breakLines(&smaller, sfe, item->wrap);
            *item = std::move(smaller);
            fe = &sfe;
            if (linesFit(*item, *fe))
                return;
        }
    }
    // Cut: the whole lines the box holds, the last one ending in "…"; lines too wide end in "…".
    const int held = linesHeld(*item, *fe);
    const bool tooMany = item->lines.size() > held;
    const double avail = item->rect.width() - 2 * kTextPaddingX;
    qsizetype dropped = 0;
    for (qsizetype i = held; i < item->lines.size(); ++i)
        dropped += item->lines.at(i).size();
    QStringList lines = item->lines.mid(0, held);
    QList<double> widths = item->lineWidths.mid(0, held);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        if (!(last && tooMany) && widths.at(i) <= avail + 1e-3 * kMmPerUnit)
            continue;
        const QString shown = elided(lines.at(i), *fe, avail);
        dropped += lines.at(i).size() - (shown.size() - 1);
        lines[i] = shown;
        widths[i] = fe->width(shown) * kMmPerUnit;
    }
    item->lines = lines;
    item->lineWidths = widths;
    item->lineWrapped = item->lineWrapped.mid(0, held);
    item->shaped.reset();
    item->heldChars = int(item->text.size() - item->text.count(QLatin1Char('\n')));
    item->shownChars = int(qMax<qsizetype>(0, item->heldChars - dropped));
    item->label = obj.label;
    for (const Piece &p : co.pieces)
        if (p.kind == Token::Field) {
            item->field = p.sourceName + QLatin1Char('.') + p.field;
            break;
        }
}

// Where the lines of a text item stand: the top of its first line and the step from line to line.
void linePositions(const Item &item, const FontEntry &fe, double *first, double *step)
{
    const qsizetype n = item.lines.size();
    const double block = n > 0 ? n * fe.lineHeightMm + (n - 1) * item.lineSpacing : 0;
    *step = fe.lineHeightMm + item.lineSpacing;
    *first = item.rect.top() + kTextPaddingY;
    if (item.valign == VAlign::Center)
        *first = item.rect.top() + (item.rect.height() - block) / 2;
    else if (item.valign == VAlign::Bottom)
        *first = item.rect.bottom() - kTextPaddingY - block;
}

// The lines of a text item that end above y.
qsizetype linesAbove(const Item &item, const FontEntry &fe, double y)
{
    double first, step;
    linePositions(item, fe, &first, &step);
    qsizetype k = 0;
    while (k < item.lines.size() && first + k * step + fe.lineHeightMm <= y + kEpsilon)
        ++k;
    return k;
}

bool splitsByLines(const Item &item)
{
    return item.kind == Item::Text && !item.lines.isEmpty();
}

bool splitsAnywhere(const Item &item)
{
    // rules, rectangles and the frames of texts are drawn in part on both sides of a break
    return item.kind == Item::Line || item.kind == Item::Rect || item.kind == Item::Text;
}

// Where a band may break so that its first part is at most `room` high: between the lines of its
// texts, above anything that cannot be split. 0 when nothing of it fits.
double splitPoint(const BandInstance &band, double room)
{
    double h = room;
    for (bool changed = true; changed && h > kEpsilon;) {
        changed = false;
        for (const Item &item : band.items) {
            const double top = qMin(item.rect.top(), item.rect.bottom());
            const double bottom = qMax(item.rect.top(), item.rect.bottom());
            if (bottom <= h + kEpsilon || top >= h - kEpsilon)
                continue;
            double at = top; // where the part of the item that cannot be split begins
            if (splitsByLines(item)) {
                const FontEntry &fe = fontEntry(item.font);
                const qsizetype k = linesAbove(item, fe, h);
                if (k == item.lines.size())
                    continue; // its lines end above: only its box is split
                if (k > 0) {
                    double first, step;
                    linePositions(item, fe, &first, &step);
                    at = first + k * step;
                }
            } else if (splitsAnywhere(item)) {
                continue;
            }
            if (at < h - kEpsilon) {
                h = at;
                changed = true;
            }
        }
    }
    // a first part must hold a line of the growing text, not only captions above it
    const bool someLine = std::any_of(band.items.cbegin(), band.items.cend(), [&](const Item &item) {
        return item.grows && linesAbove(item, fontEntry(item.font), h) > 0;
    });
    return h > kEpsilon && someLine ? h : 0;
}

// The lines [from, to) of a shaped text, sharing its shaped paragraphs.
std::shared_ptr<const ShapedText> shapedLines(const Item &item, qsizetype from, qsizetype to)
{
    if (!item.shaped || item.shaped->lines != item.lines)
        return nullptr;
    const std::shared_ptr<ShapedText> part = newShapedText();
    part->font = item.shaped->font;
    part->lines = item.lines.mid(from, to - from);
    part->widths = item.shaped->widths.mid(from, to - from);
    part->paragraphs = item.shaped->paragraphs;
    part->lineAt = item.shaped->lineAt.mid(from, to - from);
    return part;
}

Item withLines(const Item &item, qsizetype from, qsizetype to)
{
    Item part = item;
    part.shaped = shapedLines(item, from, to);
    part.lines = item.lines.mid(from, to - from);
    part.lineWrapped = item.lineWrapped.mid(from, to - from);
    part.lineWidths = item.lineWidths.mid(from, to - from);
    return part;
}

// Breaks a band at h (from splitPoint): the first part keeps what lies above, the rest continues
// at the top of the second.
void splitBand(BandInstance band, double h, BandInstance *first, BandInstance *rest)
{
    first->height = h;
    rest->height = qMax(0.0, band.height - h);
    first->columnHeader = rest->columnHeader = band.columnHeader;
    first->grows = rest->grows = band.grows;
    first->header = rest->header = band.header;
    rest->keepWithNext = band.keepWithNext;
    for (Item &item : band.items) {
        const double top = qMin(item.rect.top(), item.rect.bottom());
        const double bottom = qMax(item.rect.top(), item.rect.bottom());
        if (bottom <= h + kEpsilon) {
            first->items.append(std::move(item));
            continue;
        }
        if (top >= h - kEpsilon) {
            item.rect.translate(0, -h);
            rest->items.append(std::move(item));
            continue;
        }
        Item upper = item, lower = item;
        if (splitsByLines(item)) {
            const FontEntry &fe = fontEntry(item.font);
            const qsizetype k = linesAbove(item, fe, h);
            double firstLine, step;
            linePositions(item, fe, &firstLine, &step);
            upper = withLines(item, 0, k);
            lower = withLines(item, k, item.lines.size());
            lower.valign = VAlign::Top;
            // the rest starts at the top of the next part as far below it as it stood below h
            const double restTop = qMax(0.0, firstLine + k * step - kTextPaddingY - h);
            lower.rect = QRectF(item.rect.left(), restTop, item.rect.width(), qMax(0.0, bottom - h - restTop));
            const double needed = lower.lines.isEmpty() ? 0
                                  : lower.lines.size() * fe.lineHeightMm + (lower.lines.size() - 1) * item.lineSpacing +
                                        2 * kTextPaddingY;
            if (lower.rect.height() < needed)
                lower.rect.setHeight(needed);
            rest->height = qMax(rest->height, lower.rect.bottom());
        } else {
            lower.rect = QRectF(item.rect.left(), 0, item.rect.width(), bottom - h);
        }
        upper.rect = QRectF(item.rect.left(), top, item.rect.width(), h - top);
        first->items.append(std::move(upper));
        rest->items.append(std::move(lower));
    }
}

// Places bands down the sheets of one designed page: a band that does not fit breaks between the
// lines of its texts and goes on at the top of the next sheet (under the page's running header and
// its column header), unless it is kept whole.
class SheetFlow {
public:
    SheetFlow(Report *report, const TemplatePage &page, int pageIndex, const QList<BandInstance> &footers,
              const BandInstance *runningHeader, bool headerOnFirst, const Item *note)
        : m_report(report), m_page(page), m_pageIndex(pageIndex), m_footers(footers),
          m_runningHeader(runningHeader), m_headerOnFirst(headerOnFirst), m_note(note)
    {
        const QRectF area = page.printableArea();
        m_top = area.top();
        double footerHeight = 0;
        for (const BandInstance &f : footers)
            footerHeight += f.height;
        m_bottom = area.bottom() - footerHeight;
        if (note && note->rect.top() < m_bottom) // a note in the printable area takes its room from the bands
            m_bottom = note->rect.top();
    }

    LaidOutPage &newSheet()
    {
        const bool first = m_sheet == nullptr;
        LaidOutPage sheet;
        sheet.paper = m_page.paper;
        sheet.templatePage = m_pageIndex;
        m_report->pages.append(std::move(sheet));
        m_sheet = &m_report->pages.last();
        m_y = m_top;
        double y = m_bottom;
        for (const BandInstance &f : m_footers) {
            append(f.items, y, false);
            y += f.height;
        }
        if (m_note)
            m_sheet->items.append(*m_note);
        if (m_runningHeader && (!first || m_headerOnFirst)) {
            append(m_runningHeader->items, m_y, false);
            m_y += m_runningHeader->height;
        }
        m_contentTop = m_y;
        return *m_sheet;
    }

    void placeAll(QList<BandInstance> &bands)
    {
        for (qsizetype i = 0; i < bands.size(); ++i) {
            BandInstance &band = bands[i];
            if (band.keepWithNext && i + 1 < bands.size() && !atTop() && band.height <= room() + kEpsilon) {
                const BandInstance &next = bands.at(i + 1);
                const double after = room() - band.height;
                const bool nextStarts =
                    next.height <= after + kEpsilon || (next.grows && !next.keepWhole && splitPoint(next, after) > 0);
                if (!nextStarts)
                    newSheetFor(band, bands);
            }
            place(band.columnHeader ? band : std::move(band), bands); // a column header may be needed again
            m_placed = i;
        }
    }

private:
    double room() const { return m_bottom - m_y; }
    bool atTop() const { return m_y <= m_contentTop + kEpsilon; }

    // A new sheet for a band; a data band continues there under its column header.
    void newSheetFor(const BandInstance &band, const QList<BandInstance> &bands)
    {
        newSheet();
        if (band.header >= 0 && band.header <= m_placed) {
            const BandInstance &header = bands.at(band.header);
            append(header.items, m_y, false);
            m_y += header.height;
            m_contentTop = m_y;
        }
    }

    void place(BandInstance band, const QList<BandInstance> &bands)
    {
        for (;;) {
            if (band.height <= room() + kEpsilon) {
                const double height = band.height;
                append(std::move(band.items), m_y, false);
                m_y += height;
                return;
            }
            if ((band.keepWhole || !band.grows) && !atTop()) {
                newSheetFor(band, bands);
                continue;
            }
            const double h = splitPoint(band, room());
            if (h <= 0) {
                if (!atTop()) {
                    newSheetFor(band, bands);
                    continue;
                }
                // not even its first line fits on an empty sheet: what lies below is cut off
                append(std::move(band.items), m_y, true);
                m_y = m_bottom;
                return;
            }
            BandInstance first, rest;
            splitBand(std::move(band), h, &first, &rest);
            append(std::move(first.items), m_y, false);
            newSheetFor(rest, bands);
            band = std::move(rest);
        }
    }

    void append(QList<Item> items, double y, bool cut)
    {
        const double left = m_page.printableArea().left();
        for (Item &item : items) {
            item.rect.translate(left, y);
            if (cut) {
                if (qMin(item.rect.top(), item.rect.bottom()) >= m_bottom - kEpsilon)
                    continue;
                if (item.rect.bottom() > m_bottom)
                    item.rect.setBottom(m_bottom);
                if (item.rect.top() > m_bottom)
                    item.rect.setTop(m_bottom);
            }
            m_sheet->items.append(std::move(item));
        }
    }

    Report *m_report;
    const TemplatePage &m_page;
    int m_pageIndex;
    const QList<BandInstance> &m_footers;
    const BandInstance *m_runningHeader;
    bool m_headerOnFirst;
    const Item *m_note;
    LaidOutPage *m_sheet = nullptr;
    double m_top = 0, m_bottom = 0, m_y = 0, m_contentTop = 0;
    qsizetype m_placed = -1; // the last band placed (index in the sequence)
};

void Engine::layoutPage(const TemplatePage &page, int pageIndex, Report *report)
{
    const QRectF area = page.printableArea();
    QList<CompiledBand> bands;
    bands.reserve(page.bands.size());
    for (const Band &band : page.bands) {
        CompiledBand cb;
        cb.band = &band;
        if (!band.source.isEmpty())
            cb.source = m_sources.find(band.source);
        for (const TemplateObject &obj : band.objects)
            cb.objects.append(compile(obj));
        bands.append(std::move(cb));
    }

    QList<BandInstance> footers;
    std::optional<BandInstance> runningHeader;
    bool headerOnFirst = false;
    for (const CompiledBand &cb : bands) {
        if (cb.band->kind == BandKind::PageFooter)
            footers.append(buildBand(cb, Context{}));
        else if (cb.band->kind == BandKind::PageHeader && !runningHeader) {
            runningHeader = buildBand(cb, Context{});
            headerOnFirst = cb.band->firstSheet;
        }
    }

    // the note at the foot of every sheet, below the printable area where the margin leaves room
    std::optional<Item> note;
    if (!m_options.sheetNote.isEmpty()) {
        Item n;
        n.kind = Item::Text;
        n.objectName = QStringLiteral("sheetNote");
        n.font = FontSpec{QStringLiteral("Arial"), 7, true, false};
        n.align = HAlign::Center;
        n.text = m_options.sheetNote;
        const double height = fontEntry(n.font).lineHeightMm + 2 * kTextPaddingY;
        const double y = page.marginBottom >= height + 2 ? area.bottom() + 1 : page.paper.height() - height - 2;
        n.rect = QRectF(area.left(), y, area.width(), height);
        m_lines.breakLines(&n, fontEntry(n.font), false);
        note = std::move(n);
    }

    // every band of the page in order, a data band once per row
    QList<BandInstance> sequence;
    int header = -1;
    for (const CompiledBand &cb : bands) {
        const BandKind kind = cb.band->kind;
        if (kind == BandKind::PageFooter || kind == BandKind::PageHeader)
            continue;
        const bool data = kind == BandKind::MasterData || kind == BandKind::DetailData;
        if (!data)
            header = -1;
        auto add = [&](BandInstance inst) {
            inst.keepWhole = cb.band->keepWhole;
            inst.keepWithNext = cb.band->keepWithNext || kind == BandKind::ColumnHeader;
            inst.columnHeader = kind == BandKind::ColumnHeader;
            inst.header = data ? header : -1;
            sequence.append(std::move(inst));
        };
        if (cb.band->source.isEmpty())
            add(buildBand(cb, Context{}));
        else if (cb.source) // an unknown source has no rows
            for (int row = 0, rows = cb.source->rowCount(); row < rows; ++row)
                add(buildBand(cb, Context{cb.source, row}));
        if (kind == BandKind::ColumnHeader)
            header = int(sequence.size()) - 1;
    }

    SheetFlow flow(report, page, pageIndex, footers, runningHeader ? &*runningHeader : nullptr, headerOnFirst,
                   note ? &*note : nullptr);
    LaidOutPage &first = flow.newSheet();

    // the first sheet: background, then the objects fixed on the page
    QList<Item> fixed;
    const QString background = resolveImage(page.background);
    if (!background.isEmpty()) {
        Item bg;
        bg.kind = Item::Background;
        bg.rect = page.backgroundOnSheet ? QRectF(QPointF(0, 0), page.paper) : area;
        bg.imagePath = background;
        fixed.append(std::move(bg));
    }
    for (const TemplateObject &obj : page.objects) {
        Item item = makeItem(compile(obj), Context{});
        item.rect.translate(area.topLeft());
        fixed.append(std::move(item));
    }
    first.items = fixed + first.items;

    flow.placeAll(sequence);
}

void Engine::finish(Report *report)
{
    const int count = int(report->pages.size());
    const QString pages = QString::number(count);
    for (int i = 0; i < count; ++i) {
        const QString page = QString::number(i + 1);
        for (Item &item : report->pages[i].items) {
            if (item.numbered) {
                item.text.replace(kPageMark, page);
                item.text.replace(kPagesMark, pages);
                item.numbered = false;
                item.lines.clear();
                item.lineWrapped.clear();
                item.lineWidths.clear();
                item.shaped.reset();
                m_lines.breakLines(&item, fontEntry(item.font), item.wrap);
            }
            if (item.shownChars < 0 || item.field.isEmpty())
                continue; // fixed captions are the template's own: only entries are told
            Cut cut{i, item.objectName, item.label, item.field, item.shownChars, item.heldChars};
            const bool again = std::any_of(report->cuts.cbegin(), report->cuts.cend(), [&](const Cut &c) {
                return c.object == cut.object && c.field == cut.field && c.shown == cut.shown && c.held == cut.held;
            });
            if (!again)
                report->cuts.append(std::move(cut));
        }
    }
}

} // namespace

Report layout(const Template &tpl, const DataSources &sources, const LayoutOptions &options)
{
    Report report;
    Engine engine(sources, options);
    for (int i = 0; i < tpl.pages.size(); ++i)
        if (tpl.pages.at(i).visible)
            engine.layoutPage(tpl.pages.at(i), i, &report);
    engine.finish(&report);
    return report;
}

} // namespace kiv::report
