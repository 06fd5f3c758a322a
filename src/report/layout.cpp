// Layout: a template and its data sources become sheets of positioned items.
#include "report_p.h"

#include <QTextLayout>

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
};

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

private:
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
            Piece p{t.kind, t.text, nullptr, t.field};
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
            }
        }
        if (text.contains(QLatin1Char('\r'))) {
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        }
        item.text = std::move(text);
        m_lines.breakLines(&item, *co.font, obj.wordWrap);
        if (obj.stretch != Stretch::Fixed)
            item.rect.setHeight(qMax(obj.rect.height(), textHeight(item, *co.font)));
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
        if (co.obj->kind == ObjectKind::Text && co.obj->stretch != Stretch::Fixed)
            inst.height = qMax(inst.height, item.rect.bottom());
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

// Places bands down the sheets of one designed page.
class SheetFlow {
public:
    SheetFlow(Report *report, const TemplatePage &page, int pageIndex, const QList<BandInstance> &footers)
        : m_report(report), m_page(page), m_pageIndex(pageIndex), m_footers(footers)
    {
        const QRectF area = page.printableArea();
        m_top = area.top();
        double footerHeight = 0;
        for (const BandInstance &f : footers)
            footerHeight += f.height;
        m_bottom = area.bottom() - footerHeight;
    }

    LaidOutPage &newSheet()
    {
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
        return *m_sheet;
    }

    void place(BandInstance band)
    {
        if (m_y + band.height > m_bottom + kEpsilon && m_y > m_top + kEpsilon)
            newSheet();
        const bool cut = m_y + band.height > m_bottom + kEpsilon;
        const double height = band.height;
        append(std::move(band.items), m_y, cut);
        m_y += height;
    }

private:
    void append(QList<Item> items, double y, bool cut)
    {
        const double left = m_page.printableArea().left();
        for (Item &item : items) {
            item.rect.translate(left, y);
            if (cut) {
                // a band taller than the sheet: what lies below the printable area is cut off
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
    LaidOutPage *m_sheet = nullptr;
    double m_top = 0, m_bottom = 0, m_y = 0;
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
    for (const CompiledBand &cb : bands)
        if (cb.band->kind == BandKind::PageFooter)
            footers.append(buildBand(cb, Context{}));

    SheetFlow flow(report, page, pageIndex, footers);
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

    for (const CompiledBand &cb : bands) {
        if (cb.band->kind == BandKind::PageFooter)
            continue;
        if (cb.band->source.isEmpty()) {
            flow.place(buildBand(cb, Context{}));
            continue;
        }
        if (!cb.source)
            continue; // an unknown source has no rows
        const int rows = cb.source->rowCount();
        for (int row = 0; row < rows; ++row)
            flow.place(buildBand(cb, Context{cb.source, row}));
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
    return report;
}

} // namespace kiv::report
