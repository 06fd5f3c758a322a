// The free fonts that stand in for the forms' Windows fonts, and the engine's font cache.
#include "report_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <cmath>
#include <memory>
#include <unordered_map>

namespace kiv::report {

namespace {

struct StandIn {
    const char *templateFamily;
    const char *family; // the family the files register
    std::initializer_list<const char *> files;
};

// Tahoma from Wine's fonts; Arial and Arial Narrow from the metric-compatible Liberation fonts.
// Wine's Tahoma Bold is drawn with hairline strokes and wide spacing, which prints the headings of
// the forms thin and spread out; bold Tahoma is emboldened from the regular face instead.
const StandIn kStandIns[] = {
    {"Tahoma", "Tahoma", {"tahoma.ttf"}},
    {"Arial",
     "Liberation Sans",
     {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
      "LiberationSans-BoldItalic.ttf"}},
    {"Arial Narrow",
     "Liberation Sans Narrow",
     {"LiberationSansNarrow-Regular.ttf", "LiberationSansNarrow-Bold.ttf", "LiberationSansNarrow-Italic.ttf",
      "LiberationSansNarrow-BoldItalic.ttf"}},
};

// Faces that characters the forms' fonts lack are drawn from (symbols, other scripts, emoji).
const char *const kFallbackFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "Symbola_hint.ttf"};

QStringList fontFolders()
{
    QStringList dirs;
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
    dirs << QStringLiteral("/usr/share/wine/fonts") << QStringLiteral("/usr/share/fonts/truetype/liberation")
         << QStringLiteral("/usr/share/fonts/truetype/msttcorefonts") << QStringLiteral("/usr/share/fonts/truetype/dejavu")
         << QStringLiteral("/usr/share/fonts/truetype/ancient-scripts");
    return dirs;
}

QString findFontFile(const QStringList &dirs, const char *file)
{
    for (const QString &dir : dirs) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(file);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

struct Registry {
    bool done = false;
    bool ok = false;
    QHash<QString, QString> families; // upper-cased template family -> registered family
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

bool registerFonts()
{
    Registry &r = registry();
    if (r.done)
        return r.ok;
    r.done = true;
    r.ok = true;
    const QStringList dirs = fontFolders();
    for (const StandIn &s : kStandIns) {
        QString family = QLatin1String(s.family);
        for (const char *file : s.files) {
            const QString path = findFontFile(dirs, file);
            const int id = path.isEmpty() ? -1 : QFontDatabase::addApplicationFont(path);
            if (id < 0) {
                r.ok = false;
                qWarning("report: font file %s not found or not loadable; text falls back on another font", file);
                continue;
            }
            const QStringList names = QFontDatabase::applicationFontFamilies(id);
            if (!names.isEmpty())
                family = names.first();
        }
        r.families.insert(QString::fromLatin1(s.templateFamily).toUpper(), family);
    }
    for (const char *file : kFallbackFiles) {
        const QString path = findFontFile(dirs, file);
        if (path.isEmpty() || QFontDatabase::addApplicationFont(path) < 0)
            qWarning("report: fallback font file %s not found; characters the forms' fonts lack may print as boxes", file);
    }
    return r.ok;
}

QString fontFamily(const QString &templateFamily)
{
    registerFonts();
    return registry().families.value(templateFamily.trimmed().toUpper(), templateFamily);
}

namespace detail {

namespace {

struct SpecKey {
    QString family;
    double size;
    bool bold;
    bool italic;
    bool operator==(const SpecKey &o) const
    {
        return size == o.size && bold == o.bold && italic == o.italic && family == o.family;
    }
};

struct SpecKeyHash {
    size_t operator()(const SpecKey &k) const
    {
        return qHash(k.family) ^ qHash(k.size) ^ (size_t(k.bold) << 1) ^ (size_t(k.italic) << 2);
    }
};

} // namespace

const FontEntry &fontEntry(const FontSpec &spec)
{
    // never destroyed: fonts must not outlive the application object at exit
    static auto &cache = *new std::unordered_map<SpecKey, std::unique_ptr<FontEntry>, SpecKeyHash>;
    const SpecKey key{spec.family, spec.size, spec.bold, spec.italic};
    auto it = cache.find(key);
    if (it != cache.end())
        return *it->second;

    auto entry = std::make_unique<FontEntry>();
    auto makeFont = [&](int pixels) {
        QFont font(fontFamily(spec.family));
        // characters the face lacks (symbols, emoji) come from faces that have them
        font.setFamilies({fontFamily(spec.family), QStringLiteral("DejaVu Sans"), QStringLiteral("Symbola")});
        font.setPixelSize(pixels);
        font.setBold(spec.bold);
        font.setItalic(spec.italic);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setStyleStrategy(QFont::PreferOutline);
        return font;
    };
    // the vertical metrics of the font at its own size (the font engine rounds them to its pixels)
    const int unitsHigh = qMax(1, qRound(spec.size * kUnitsPerPoint));
    const QFontMetricsF sized(makeFont(unitsHigh));
    const double pixels = spec.size * kPixelsPerPoint;
    const bool shared = pixels >= 64 && pixels <= 208 && pixels == std::floor(pixels);
    entry->font = makeFont(shared ? int(pixels) : kFontPixels);
    entry->metrics = QFontMetricsF(entry->font);
    entry->unitsPerPixel = shared ? kUnitsPerPoint / kPixelsPerPoint : double(unitsHigh) / kFontPixels;
    entry->ascentMm = sized.ascent() * kMmPerUnit;
    entry->lineHeightMm = sized.lineSpacing() * kMmPerUnit;
    const FontEntry &ref = *entry;
    cache.emplace(key, std::move(entry));
    return ref;
}

const ShapedText *shapedText(const Item &item, const FontEntry &fe)
{
    const ShapedText *shaped = item.shaped.get();
    return shaped && shaped->font == &fe && shaped->lines == item.lines ? shaped : nullptr;
}

std::shared_ptr<ShapedText> newShapedText()
{
    return std::shared_ptr<ShapedText>(new ShapedText, [](ShapedText *shaped) {
        if (QCoreApplication::instance())
            delete shaped;
    });
}

} // namespace detail

} // namespace kiv::report
