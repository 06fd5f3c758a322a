#pragma once

// The report engine: templates as data, layout into pages of positioned items, one paint routine
// for preview, printer and PDF. It knows nothing of the documents it prints nor of the program's
// datasets: data reaches it through the small DataSource interface below.
//
// Template files are JSON (see FORMAT.md beside this file). All lengths are millimetres.
// Layout and painting measure text with fonts: they need a QGuiApplication and run on its thread.

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace kiv::report {

namespace detail {
struct ShapedText;
}

// ------------------------------------------------------------------------------------------------
// Data

// One named source of rows: the template addresses it as [NAME."FIELD"].
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    // The row a binding outside a data band of this source reads (0 when the source keeps none).
    virtual int currentRow() const { return 0; }
    virtual bool hasField(const QString &field) const = 0;
    // The field's display text in that row; empty for a missing row, field or value.
    virtual QString text(int row, const QString &field) const = 0;
};

// Sources by name; names are matched without regard to case. The same source object may be
// registered under several names: a data band iterating one of them moves them all.
class DataSources {
public:
    void add(const QString &name, DataSource *source); // not owned
    DataSource *find(const QString &name) const;
    QStringList names() const;

private:
    QHash<QString, DataSource *> m_sources; // key: upper-cased name
    QStringList m_names;
};

// A simple in-memory source (tests, fixed rows).
class TableSource : public DataSource {
public:
    explicit TableSource(QStringList fields = {});
    void addRow(const QHash<QString, QString> &values); // keys: field names (any case)
    void setCurrentRow(int row) { m_current = row; }
    int rowCount() const override { return m_rows.size(); }
    int currentRow() const override { return m_current; }
    bool hasField(const QString &field) const override;
    QString text(int row, const QString &field) const override;

private:
    QStringList m_fields;
    QSet<QString> m_known;                 // upper-cased field names
    QList<QHash<QString, QString>> m_rows; // keys upper-cased
    int m_current = 0;
};

// ------------------------------------------------------------------------------------------------
// Templates

struct FontSpec {
    QString family = QStringLiteral("Tahoma"); // "Tahoma", "Arial", "Arial Narrow" (mapped to the registered free fonts)
    double size = 8;                           // points
    bool bold = false;
    bool italic = false;
};

enum class ObjectKind { Text, Mark, Line, Rect, Picture };
enum class Stretch { Fixed, Grow, BandMax };
enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

// One object of a page or a band. Positions are relative to the printable area of the page, or to
// the band's top-left corner for objects in a band.
struct TemplateObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;          // matched without regard to case
    QRectF rect;           // x, y, w, h (Line: from top-left to bottom-right corner of rect)
    QString text;          // Text: fixed text with [SOURCE."FIELD"], [SOURCE.FIELD] or [DATE] inside
    QString field;         // Mark: "SOURCE.FIELD" of a one-character field; "P" prints a check mark
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = false;
    bool underlines = false; // a rule under every text line
    double lineSpacing = 0;  // extra space between lines, mm
    QString frame;           // any of "l", "t", "r", "b": frame lines drawn around the box
    double lineWidth = 0.2;  // frame, line and rectangle width, mm
    Stretch stretch = Stretch::Fixed;
    QString image;           // Picture: a name for LayoutOptions::resolveImage
    QString box;             // the printed box of the form background that this value belongs to (element id)
    // Fixed text that does not fit its box is first set smaller, in steps, down to a floor (about
    // 70 % of its size, never below 6 pt); only then is it cut.
    bool shrink = false;
    QString label;           // how a cut of this object is told ("III.1 history of present illness")
};

enum class BandKind { Title, ColumnHeader, MasterData, DetailData, PageFooter, PageHeader };

struct Band {
    BandKind kind = BandKind::Title;
    QString name;
    double height = 0;   // design height; the band grows with its growing objects
    QString source;      // MasterData/DetailData: the rows it repeats over (empty: prints once)
    QList<TemplateObject> objects;
    // A band that does not fit in the space left breaks between the lines of its growing texts and
    // continues on the next sheet, unless it is kept whole (it then moves to the next sheet).
    bool keepWhole = false;
    // Never the last band of a sheet: it moves to the next sheet unless the next band (or that
    // band's first lines) fits below it. Column headers are always kept with the next band.
    bool keepWithNext = false;
    // PageHeader: printed on the page's first sheet too (else only on the sheets after it).
    bool firstSheet = false;
};

struct TemplatePage {
    QString name;
    QSizeF paper{215.9, 279.4};
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QString background;        // a name for LayoutOptions::resolveImage; empty: none
    bool backgroundOnSheet = false; // stretch over the whole sheet instead of the printable area
    bool visible = true;
    QList<TemplateObject> objects; // fixed on the page (first sheet of the page only)
    QList<Band> bands;             // flowing from the top of the printable area, in file order

    QRectF printableArea() const;  // in sheet millimetres
};

class Template {
public:
    // Reads a template file (a path or a ":/..." resource). On failure returns null and says why.
    static std::unique_ptr<Template> load(const QString &path, QString *error = nullptr);
    static std::unique_ptr<Template> fromJson(const QByteArray &json, QString *error = nullptr);

    QString name;
    QList<TemplatePage> pages;

    int pageCount() const { return pages.size(); }
    void setPageVisible(int index, bool visible);  // index 0-based
    bool isPageVisible(int index) const;
    // The first object of that name on any page or band, without regard to case; null if none.
    TemplateObject *findObject(const QString &name);
    const TemplateObject *findObject(const QString &name) const;
};

// ------------------------------------------------------------------------------------------------
// Layout

struct LayoutOptions {
    QDate today = QDate::currentDate();   // [DATE], printed "MM/dd/yyyy"
    // A short note printed small at the foot of every sheet, below the printable area (e.g. that
    // the document is a draft); empty: none.
    QString sheetNote;
    // Turns a picture or background name into a file path (a ":/..." resource, an SVG or a raster
    // picture) or a data: address of a drawing in memory; empty: nothing is drawn.
    std::function<QString(const QString &name)> resolveImage;
};

// One positioned thing on a laid-out sheet. Rectangles are sheet millimetres (margins included).
struct Item {
    enum Kind { Text, Mark, Line, Rect, Picture, Background } kind = Text;
    QRectF rect;
    QString objectName;
    QString band;          // the band it came from; empty for page objects
    int row = -1;          // the data row for objects of a data band
    // Text
    QString text;          // the resolved content
    QStringList lines;     // the content broken into the lines the paint routine draws
    QList<bool> lineWrapped; // per line: true when word wrap ended it (justified text spreads it)
    QList<double> lineWidths; // per line: its width as layout measured it, mm (for callers; the
                              // paint routine measures lines changed after layout itself)
    bool wrap = false;     // the lines are broken at the box's width
    bool grows = false;    // a growing text of a band (a band breaks only between lines of such texts)
    bool numbered = false; // holds [PAGE] or [PAGES] (their values are set once all sheets are laid out)
    // A text cut to fit its box (see Cut): characters shown of those held; -1 when not cut.
    int shownChars = -1;
    int heldChars = 0;
    QString label;         // of a cut text: the object's label and the first field it shows
    QString field;
    // The lines as layout shaped and measured them (the engine's own): painting draws them as they
    // are while `lines` and `font` stay as layout left them, and shapes the lines anew otherwise.
    std::shared_ptr<const detail::ShapedText> shaped;
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool underlines = false;
    double lineSpacing = 0;
    QString frame;
    double lineWidth = 0.2;
    // Mark
    bool checked = false;
    // Picture, Background
    QString imagePath;
};

struct LaidOutPage {
    QSizeF paper;
    int templatePage = -1; // the designed page (0-based) this sheet comes from
    QList<Item> items;     // in painting order (background first)

    // Items by object name without regard to case (for tests).
    QList<const Item *> find(const QString &objectName) const;
};

// Text that did not fit its fixed box even at its smallest size: the box shows whole lines, the
// last of them ending in "…", and the rest is not printed (nor in a PDF's text).
struct Cut {
    int sheet = -1;      // 0-based sheet of the report
    QString object;      // the template object's name
    QString label;       // its label in the template (empty: none)
    QString field;       // the first "SOURCE.FIELD" the text shows (empty: fixed text only)
    int shown = 0;       // characters shown
    int held = 0;        // characters of the whole text
};

struct Report {
    QList<LaidOutPage> pages;
    QList<Cut> cuts;     // in sheet order; texts that show a field only (fixed captions are cut silently)
};

Report layout(const Template &tpl, const DataSources &sources, const LayoutOptions &options = {});

// Text that prints as it is when put into TemplateObject::text (a "[" is doubled, so no part of
// it is read as a binding).
QString literalText(const QString &text);

// True when a laid-out text does not fit its box: a line wider than the box, or more lines than
// its height holds. Layout cuts such text to whole lines (see Cut), so a laid-out item fits unless
// even one line of it is taller than its box.
bool isTextCut(const Item &item);

// Text boxes keep their text this far inside the box: left and right, top and bottom (mm).
constexpr double kTextPaddingX = 25.4 * 2 / 96;
constexpr double kTextPaddingY = 25.4 / 96;

// ------------------------------------------------------------------------------------------------
// Output

// Registers the free fonts that stand in for Tahoma, Arial and Arial Narrow (once per process).
// False when one of them could not be loaded; the engine then falls back on what Qt finds.
bool registerFonts();
// The QFont family registered for a template's family name.
QString fontFamily(const QString &templateFamily);

// Reads a picture as painting draws it (a file path, or a "data:<type>;base64,..." address for
// a drawing made in memory); empty when it can be drawn, else why not, for the user. Raster
// pictures larger than the sheet needs are read scaled to about 300 dpi.
QString pictureProblem(const QString &path);

// Paints one sheet on any painter whose device has the sheet's size (a printer page in full-page
// mode, a PDF page, an image).
void paintPage(QPainter &painter, const LaidOutPage &page);

// Writes the report as a PDF (vector text, embedded fonts): to a temporary file in the same
// folder, then renamed over `path`, so a failure leaves no half-written file. Empty on success,
// else the reason.
QString writePdf(const Report &report, const QString &path, const QString &title = {});
// Prints every sheet on the printer (its page size follows each sheet).
QString print(const Report &report, QPrinter &printer);

} // namespace kiv::report
