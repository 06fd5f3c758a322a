// Template files: reading and checking the JSON described in FORMAT.md.
#include "report_p.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kiv::report {

using namespace detail;

namespace {

// Letters and digits of any script, plus the underscore.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// An empty view is not a name, so "[.F]" and "[S.]" never bind.
bool isName(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isNameChar(c))
            return false;
    return true;
}

// SOURCE.FIELD or SOURCE."FIELD" (the quotes may hold blanks).
bool splitBinding(QStringView inner, QString *source, QString *field)
{
    // The split is at the first dot, so a dot at position 0 or no dot at all means there is no
    // source. For "S.A.B" the field "A.B" then fails isName unless it is quoted.
    const qsizetype dot = inner.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    const QStringView src = inner.left(dot);
    QStringView fld = inner.mid(dot + 1);
    if (!isName(src))
        return false;
    // Example: DOC."Last name" gives source DOC and field "Last name". The size check keeps a lone
    // quote from counting as both the opening and the closing quote. A blank field ("DOC.\" \"")
    // or a quote inside the field is refused.
    if (fld.size() >= 2 && fld.startsWith(QLatin1Char('"')) && fld.endsWith(QLatin1Char('"'))) {
        fld = fld.mid(1, fld.size() - 2);
        if (fld.trimmed().isEmpty() || fld.contains(QLatin1Char('"')))
            return false;
    } else if (!isName(fld)) {
        return false;
    }
    *source = src.toString();
    *field = fld.toString();
    return true;
}

} // namespace

namespace detail {

// Example: "A [[x] [DOC.F]" gives the literal "A [x] " followed by Field(DOC, F). A doubled "["
// prints one "[", and a "]" standing alone is plain text.
bool parseText(const QString &text, QList<Token> *tokens, QString *error)
{
    tokens->clear();
    QString literal;
    // Neighbouring plain characters collect in one Literal token. It is emitted before each
    // special token and at the end, so an empty text yields no tokens.
    auto flush = [&] {
        if (!literal.isEmpty()) {
            tokens->append(Token{Token::Literal, literal, {}, {}});
            literal.clear();
        }
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal.append(c);
            ++i;
            continue;
        }
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('[')) {
            literal.append(c);
            i += 2;
            continue;
        }
        // The first "]" closes the bracket, so "[A[B]" has the inner text "A[B", which is neither
        // a keyword nor a binding.
        const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            if (error) {
                *error = QStringLiteral("a \"[\" is not closed (write \"[[\" for a \"[\" that prints)");
                return false;
            }
            // In lenient mode the rest of the text, from the unclosed "[" onwards, prints as it
            // stands.
            literal.append(QStringView(text).mid(i));
            break;
        }
        const QStringView inner = QStringView(text).mid(i + 1, close - i - 1);
        QString source, field;
        // Keywords are matched case-insensitively against the whole inner text without trimming,
        // so "[ DATE ]" is no date; it then fails as a binding too, because blanks are not name
        // characters.
        if (inner.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0) {
            flush();
            tokens->append(Token{Token::Date, {}, {}, {}});
        } else if (inner.compare(QLatin1String("PAGE"), Qt::CaseInsensitive) == 0) {
            flush();
            tokens->append(Token{Token::Page, {}, {}, {}});
        } else if (inner.compare(QLatin1String("PAGES"), Qt::CaseInsensitive) == 0) {
            flush();
            tokens->append(Token{Token::Pages, {}, {}, {}});
        } else if (splitBinding(inner, &source, &field)) {
            flush();
            tokens->append(Token{Token::Field, {}, source, field});
        } else {
            if (error) {
                *error = QStringLiteral("\"[%1]\" is neither a binding [SOURCE.\"FIELD\"] nor [DATE], [PAGE] or [PAGES] "
                                        "(write \"[[\" for a \"[\" that prints)")
                             .arg(inner);
                return false;
            }
            // In lenient mode the bracket and its content, brackets included, are kept as plain
            // text.
            literal.append(QStringView(text).mid(i, close - i + 1));
        }
        i = close + 1;
    }
    flush();
    return true;
}

// Blanks around the whole spec are trimmed; the split rules are the same as for bindings in text.
bool parseMarkField(const QString &spec, QString *source, QString *field)
{
    return splitBinding(QStringView(spec).trimmed(), source, field);
}

} // namespace detail

// Only "[" needs doubling: parseText reads a lone "]" as plain text. Example: "a[b]" becomes
// "a[[b]", which parses back to the literal "a[b]".
QString literalText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('['), QLatin1String("[["));
    return out;
}

// The margins are subtracted from the paper size; when margins are given, the loader refuses any
// that leave no positive width or height.
QRectF TemplatePage::printableArea() const
{
    return QRectF(marginLeft, marginTop, paper.width() - marginLeft - marginRight,
                  paper.height() - marginTop - marginBottom);
}

// ------------------------------------------------------------------------------------------------
// Loading

namespace {

// Values from the template's "defaults", copied into each object before that object's own keys are
// read, so the object's keys override them.
struct Defaults {
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    double lineWidth = 0.2;
};

// A JSON word and its enum value. choice() matches these words case-insensitively and lists them,
// in table order, when a value is unknown.
template <typename E>
struct Choice {
    const char *word;
    E value;
};

const Choice<HAlign> kAligns[] = {{"left", HAlign::Left},
                                  {"center", HAlign::Center},
                                  {"right", HAlign::Right},
                                  {"justify", HAlign::Justify}};
const Choice<VAlign> kVAligns[] = {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}};
const Choice<Stretch> kStretches[] = {
    {"fixed", Stretch::Fixed}, {"grow", Stretch::Grow}, {"bandMax", Stretch::BandMax}};
const Choice<ObjectKind> kKinds[] = {{"text", ObjectKind::Text},
                                     {"mark", ObjectKind::Mark},
                                     {"line", ObjectKind::Line},
                                     {"rect", ObjectKind::Rect},
                                     {"picture", ObjectKind::Picture}};
const Choice<BandKind> kBandKinds[] = {{"title", BandKind::Title},
                                       {"columnHeader", BandKind::ColumnHeader},
                                       {"masterData", BandKind::MasterData},
                                       {"detailData", BandKind::DetailData},
                                       {"pageFooter", BandKind::PageFooter},
                                       {"pageHeader", BandKind::PageHeader}};

// Reads one template root into a Template. Each reader returns false at the first problem, leaving
// in `error` a message prefixed with its place, such as page "Page1", band "Band2", object "Name",
// key "rect": must be a list of 4 numbers. The template may already be partly filled when reading
// fails; fromJson then discards it.
class Loader {
public:
    QString error;

    bool read(const QJsonObject &root, Template *tpl)
    {
        // Unknown keys are errors at every level, so a misspelt key is reported instead of
        // ignored. Every root key is optional: a template without "pages" is read as one with no
        // pages.
        if (!checkKeys(root, {"name", "defaults", "pages"}, {}))
            return false;
        if (root.contains(QLatin1String("name")) && !string(root, "name", {}, &tpl->name))
            return false;
        Defaults defaults;
        if (root.contains(QLatin1String("defaults")) && !readDefaults(root.value(QLatin1String("defaults")), &defaults))
            return false;
        const QJsonValue pages = root.value(QLatin1String("pages"));
        if (!pages.isUndefined() && !pages.isArray())
            return fail({}, QStringLiteral("\"pages\" must be a list of pages"));
        const QJsonArray list = pages.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            TemplatePage page;
            if (!readPage(list.at(i), int(i), defaults, &page))
                return false;
            tpl->pages.append(std::move(page));
        }
        return true;
    }

private:
    // Always returns false, so callers can write return fail(...).
    bool fail(const QString &where, const QString &message)
    {
        error = where.isEmpty() ? message : where + QStringLiteral(": ") + message;
        return false;
    }

    // Keys are compared with their case, unlike choice values. `what` ends the message, for
    // example " for a mark object".
    bool checkKeys(const QJsonObject &obj, std::initializer_list<const char *> allowed, const QString &where,
                   const QString &what = {})
    {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            for (const char *k : allowed)
                if (it.key() == QLatin1String(k)) {
                    known = true;
                    break;
                }
            if (!known)
                return fail(where, QStringLiteral("unknown key \"%1\"%2").arg(it.key(), what));
        }
        return true;
    }

    static QString keyWhere(const QString &where, const char *key)
    {
        const QString k = QStringLiteral("key \"%1\"").arg(QLatin1String(key));
        return where.isEmpty() ? k : where + QStringLiteral(", ") + k;
    }

    // With `positive`, 0 is refused; otherwise only negatives are refused. A number written as a
    // string ("5") fails the isDouble check.
    bool number(const QJsonObject &obj, const char *key, const QString &where, double *out, bool positive = false)
    {
        const QJsonValue v = obj.value(QLatin1String(key));
        if (!v.isDouble())
            return fail(keyWhere(where, key), QStringLiteral("must be a number"));
        if (positive && v.toDouble() <= 0)
            return fail(keyWhere(where, key), QStringLiteral("must be greater than 0"));
        if (!positive && v.toDouble() < 0)
            return fail(keyWhere(where, key), QStringLiteral("must not be negative"));
        *out = v.toDouble();
        return true;
    }

    bool boolean(const QJsonObject &obj, const char *key, const QString &where, bool *out)
    {
        const QJsonValue v = obj.value(QLatin1String(key));
        if (!v.isBool())
            return fail(keyWhere(where, key), QStringLiteral("must be true or false"));
        *out = v.toBool();
        return true;
    }

    bool string(const QJsonObject &obj, const char *key, const QString &where, QString *out)
    {
        const QJsonValue v = obj.value(QLatin1String(key));
        if (!v.isString())
            return fail(keyWhere(where, key), QStringLiteral("must be a text in double quotes"));
        *out = v.toString();
        return true;
    }

    // The list must hold exactly `count` numbers; their signs are left to the caller to check.
    bool numbers(const QJsonObject &obj, const char *key, const QString &where, int count, QList<double> *out,
                 bool allowNegative = false)
    {
        const QJsonValue v = obj.value(QLatin1String(key));
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != count)
            return fail(keyWhere(where, key), QStringLiteral("must be a list of %1 numbers").arg(count));
        out->clear();
        for (const QJsonValue &e : a) {
            if (!e.isDouble())
                return fail(keyWhere(where, key), QStringLiteral("must be a list of %1 numbers").arg(count));
            out->append(e.toDouble());
        }
        return true;
    }

    // Every word is collected while looking for a match, so the message can name all the allowed
    // words. A value that is not a string never matches.
    template <typename E, size_t N>
    bool choice(const QJsonObject &obj, const char *key, const QString &where, const Choice<E> (&choices)[N], E *out)
    {
        const QJsonValue v = obj.value(QLatin1String(key));
        QStringList words;
        for (const auto &c : choices) {
            if (v.isString() && v.toString().compare(QLatin1String(c.word), Qt::CaseInsensitive) == 0) {
                *out = c.value;
                return true;
            }
            words << QLatin1String(c.word);
        }
        const QString shown = v.isString() ? QStringLiteral("\"%1\"").arg(v.toString()) : QStringLiteral("the value");
        return fail(keyWhere(where, key), QStringLiteral("%1 is not one of %2").arg(shown, words.join(QStringLiteral(", "))));
    }

    // Keys missing from the font object keep the spec's current values, which for an object are
    // the defaults' font. So {"bold": true} keeps the default family and size.
    bool readFont(const QJsonObject &parent, const QString &where, FontSpec *font)
    {
        const QJsonValue v = parent.value(QLatin1String("font"));
        if (!v.isObject())
            return fail(keyWhere(where, "font"), QStringLiteral("must be { \"family\", \"size\", \"bold\", \"italic\" }"));
        const QJsonObject o = v.toObject();
        const QString fw = where.isEmpty() ? QStringLiteral("font") : where + QStringLiteral(", font");
        if (!checkKeys(o, {"family", "size", "bold", "italic"}, fw))
            return false;
        if (o.contains(QLatin1String("family")) && !string(o, "family", fw, &font->family))
            return false;
        if (o.contains(QLatin1String("size")) && !number(o, "size", fw, &font->size, true))
            return false;
        if (o.contains(QLatin1String("bold")) && !boolean(o, "bold", fw, &font->bold))
            return false;
        if (o.contains(QLatin1String("italic")) && !boolean(o, "italic", fw, &font->italic))
            return false;
        return true;
    }

    bool readDefaults(const QJsonValue &v, Defaults *d)
    {
        const QString where = QStringLiteral("defaults");
        if (!v.isObject())
            return fail(where, QStringLiteral("must be { \"font\", \"align\", \"valign\", \"lineWidth\" }"));
        const QJsonObject o = v.toObject();
        if (!checkKeys(o, {"font", "align", "valign", "lineWidth"}, where))
            return false;
        if (o.contains(QLatin1String("font")) && !readFont(o, where, &d->font))
            return false;
        if (o.contains(QLatin1String("align")) && !choice(o, "align", where, kAligns, &d->align))
            return false;
        if (o.contains(QLatin1String("valign")) && !choice(o, "valign", where, kVAligns, &d->valign))
            return false;
        if (o.contains(QLatin1String("lineWidth")) && !number(o, "lineWidth", where, &d->lineWidth))
            return false;
        return true;
    }

    // The default name is "Page" plus the 1-based index. A string name is taken before the keys
    // are checked, so errors about this page name it; a name that is not a string is reported
    // under the default name.
    bool readPage(const QJsonValue &v, int index, const Defaults &defaults, TemplatePage *page)
    {
        page->name = QStringLiteral("Page%1").arg(index + 1);
        if (!v.isObject())
            return fail(QStringLiteral("page %1").arg(index + 1), QStringLiteral("must be an object { ... }"));
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("name")).isString())
            page->name = o.value(QLatin1String("name")).toString();
        const QString where = QStringLiteral("page \"%1\"").arg(page->name);
        if (!checkKeys(o, {"name", "paper", "margins", "background", "backgroundOnSheet", "visible", "objects", "bands"},
                       where))
            return false;
        if (o.contains(QLatin1String("name")) && !string(o, "name", where, &page->name))
            return false;
        if (o.contains(QLatin1String("paper"))) {
            QList<double> p;
            if (!numbers(o, "paper", where, 2, &p))
                return false;
            // Both sides of the paper must be positive, unlike the margins, which may be zero.
            if (p[0] <= 0 || p[1] <= 0)
                return fail(keyWhere(where, "paper"), QStringLiteral("width and height must be greater than 0"));
            page->paper = QSizeF(p[0], p[1]);
        }
        if (o.contains(QLatin1String("margins"))) {
            const QJsonValue m = o.value(QLatin1String("margins"));
            QList<double> ms;
            // One number applies to all four margins; a list gives them in the order left, top,
            // right, bottom. Example: 10 sets all four to 10 mm.
            if (m.isDouble()) {
                ms = {m.toDouble(), m.toDouble(), m.toDouble(), m.toDouble()};
            } else if (!numbers(o, "margins", where, 4, &ms)) {
                // numbers() has already set the message; the hint about a single number is
                // appended to it.
                error += QStringLiteral(" (or one number for all four)");
                return false;
            }
            for (double x : ms)
                if (x < 0)
                    return fail(keyWhere(where, "margins"), QStringLiteral("must not be negative"));
            page->marginLeft = ms[0];
            page->marginTop = ms[1];
            page->marginRight = ms[2];
            page->marginBottom = ms[3];
            // Example: paper 100 mm wide with left and right margins of 50 mm leaves width 0 and
            // is refused.
            if (page->printableArea().width() <= 0 || page->printableArea().height() <= 0)
                return fail(keyWhere(where, "margins"), QStringLiteral("leave no room on the paper"));
        }
        if (o.contains(QLatin1String("background")) && !string(o, "background", where, &page->background))
            return false;
        if (o.contains(QLatin1String("backgroundOnSheet")) &&
            !boolean(o, "backgroundOnSheet", where, &page->backgroundOnSheet))
            return false;
        if (o.contains(QLatin1String("visible")) && !boolean(o, "visible", where, &page->visible))
            return false;
        // Page objects are read with inBand false, so "bandMax" is refused for them.
        if (o.contains(QLatin1String("objects")) && !readObjects(o, where, defaults, false, &page->objects))
            return false;
        if (o.contains(QLatin1String("bands"))) {
            const QJsonValue bands = o.value(QLatin1String("bands"));
            if (!bands.isArray())
                return fail(keyWhere(where, "bands"), QStringLiteral("must be a list of bands"));
            const QJsonArray list = bands.toArray();
            for (qsizetype i = 0; i < list.size(); ++i) {
                Band band;
                if (!readBand(list.at(i), int(i), where, defaults, &band))
                    return false;
                page->bands.append(std::move(band));
            }
        }
        return true;
    }

    // The default name is "Band" plus the 1-based index, used for error places when no string name
    // is given. "type" is required and read first, because the checks of "source" and "firstSheet"
    // below depend on the band's kind.
    bool readBand(const QJsonValue &v, int index, const QString &pageWhere, const Defaults &defaults, Band *band)
    {
        band->name = QStringLiteral("Band%1").arg(index + 1);
        if (!v.isObject())
            return fail(pageWhere + QStringLiteral(", band %1").arg(index + 1), QStringLiteral("must be an object { ... }"));
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("name")).isString())
            band->name = o.value(QLatin1String("name")).toString();
        const QString where = pageWhere + QStringLiteral(", band \"%1\"").arg(band->name);
        if (!checkKeys(o, {"type", "name", "height", "source", "objects", "keepWhole", "keepWithNext", "firstSheet"},
                       where))
            return false;
        if (!o.contains(QLatin1String("type")))
            return fail(where, QStringLiteral("the key \"type\" is missing"));
        if (!choice(o, "type", where, kBandKinds, &band->kind))
            return false;
        if (o.contains(QLatin1String("name")) && !string(o, "name", where, &band->name))
            return false;
        if (o.contains(QLatin1String("height")) && !number(o, "height", where, &band->height))
            return false;
        // Only data bands take a source. An empty source is kept (the band prints once); any other
        // source must be a name.
        if (o.contains(QLatin1String("source"))) {
            if (band->kind != BandKind::MasterData && band->kind != BandKind::DetailData)
                return fail(keyWhere(where, "source"), QStringLiteral("only masterData and detailData bands repeat over a source"));
            if (!string(o, "source", where, &band->source))
                return false;
            if (!band->source.isEmpty() && !isName(band->source))
                return fail(keyWhere(where, "source"), QStringLiteral("\"%1\" is not a source name").arg(band->source));
        }
        if (o.contains(QLatin1String("objects")) && !readObjects(o, where, defaults, true, &band->objects))
            return false;
        if (o.contains(QLatin1String("keepWhole")) && !boolean(o, "keepWhole", where, &band->keepWhole))
            return false;
        if (o.contains(QLatin1String("keepWithNext")) && !boolean(o, "keepWithNext", where, &band->keepWithNext))
            return false;
        if (o.contains(QLatin1String("firstSheet"))) {
            if (band->kind != BandKind::PageHeader)
                return fail(keyWhere(where, "firstSheet"), QStringLiteral("only a pageHeader band has it"));
            if (!boolean(o, "firstSheet", where, &band->firstSheet))
                return false;
        }
        return true;
    }

    bool readObjects(const QJsonObject &parent, const QString &where, const Defaults &defaults, bool inBand,
                     QList<TemplateObject> *out)
    {
        const QJsonValue v = parent.value(QLatin1String("objects"));
        if (!v.isArray())
            return fail(keyWhere(where, "objects"), QStringLiteral("must be a list of objects"));
        const QJsonArray list = v.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            TemplateObject obj;
            if (!readObject(list.at(i), int(i), where, defaults, inBand, &obj))
                return false;
            out->append(std::move(obj));
        }
        return true;
    }

    // The error place uses the object's name when it is a non-empty string, else its 1-based
    // index.
    bool readObject(const QJsonValue &v, int index, const QString &parentWhere, const Defaults &defaults, bool inBand,
                    TemplateObject *obj)
    {
        QString where = parentWhere + QStringLiteral(", object %1").arg(index + 1);
        if (!v.isObject())
            return fail(where, QStringLiteral("must be an object { ... }"));
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("name")).isString() && !o.value(QLatin1String("name")).toString().isEmpty())
            where = parentWhere + QStringLiteral(", object \"%1\"").arg(o.value(QLatin1String("name")).toString());
        if (!o.contains(QLatin1String("type")))
            return fail(where, QStringLiteral("the key \"type\" is missing"));
        if (!choice(o, "type", where, kKinds, &obj->kind))
            return false;

        // The defaults are copied before the object's own keys are read, so those keys override
        // them.
        obj->font = defaults.font;
        obj->align = defaults.align;
        obj->valign = defaults.valign;
        obj->lineWidth = defaults.lineWidth;

        bool keysOk = true;
        // The type is shown as it was written, in the message for keys that do not belong to that
        // kind of object.
        const QString forKind = QStringLiteral(" for a %1 object").arg(o.value(QLatin1String("type")).toString());
        // Each kind allows its own keys; for example "text" on a line object is reported as an
        // unknown key.
        switch (obj->kind) {
        case ObjectKind::Text:
            keysOk = checkKeys(o,
                               {"type", "name", "rect", "lineWidth", "text", "font", "align", "valign", "wrap",
                                "underlines", "lineSpacing", "frame", "stretch", "box", "shrink", "label"},
                               where, forKind);
            break;
        case ObjectKind::Mark:
            keysOk = checkKeys(o, {"type", "name", "rect", "lineWidth", "field", "font", "frame", "stretch", "box"}, where,
                               forKind);
            break;
        case ObjectKind::Line:
        case ObjectKind::Rect:
            keysOk = checkKeys(o, {"type", "name", "rect", "lineWidth", "stretch"}, where, forKind);
            break;
        case ObjectKind::Picture:
            keysOk = checkKeys(o, {"type", "name", "rect", "lineWidth", "image", "stretch"}, where, forKind);
            break;
        }
        if (!keysOk)
            return false;

        if (o.contains(QLatin1String("name")) && !string(o, "name", where, &obj->name))
            return false;
        if (o.contains(QLatin1String("rect"))) {
            QList<double> r;
            if (!numbers(o, "rect", where, 4, &r))
                return false;
            // For a line the rect holds its two end points, so a negative width or height (a line
            // rising to the right) is allowed.
            if (obj->kind != ObjectKind::Line && (r[2] < 0 || r[3] < 0))
                return fail(keyWhere(where, "rect"), QStringLiteral("width and height must not be negative"));
            obj->rect = QRectF(r[0], r[1], r[2], r[3]);
        }
        if (o.contains(QLatin1String("lineWidth")) && !number(o, "lineWidth", where, &obj->lineWidth))
            return false;
        if (o.contains(QLatin1String("text"))) {
            if (!string(o, "text", where, &obj->text))
                return false;
            // The text is parsed strictly only to refuse a stray "["; the tokens are dropped here
            // and the text is kept as written.
            QList<Token> tokens;
            QString why;
            if (!parseText(obj->text, &tokens, &why))
                return fail(keyWhere(where, "text"), why);
        }
        // A mark must name a field, and that field must split into a source and a field.
        if (obj->kind == ObjectKind::Mark) {
            if (!o.contains(QLatin1String("field")))
                return fail(where, QStringLiteral("the key \"field\" is missing"));
            if (!string(o, "field", where, &obj->field))
                return false;
            QString s, f;
            if (!parseMarkField(obj->field, &s, &f))
                return fail(keyWhere(where, "field"),
                            QStringLiteral("\"%1\" is not SOURCE.FIELD").arg(obj->field));
        }
        if (o.contains(QLatin1String("font")) && !readFont(o, where, &obj->font))
            return false;
        if (o.contains(QLatin1String("align")) && !choice(o, "align", where, kAligns, &obj->align))
            return false;
        if (o.contains(QLatin1String("valign")) && !choice(o, "valign", where, kVAligns, &obj->valign))
            return false;
        if (o.contains(QLatin1String("wrap")) && !boolean(o, "wrap", where, &obj->wordWrap))
            return false;
        if (o.contains(QLatin1String("underlines")) && !boolean(o, "underlines", where, &obj->underlines))
            return false;
        if (o.contains(QLatin1String("lineSpacing")) && !number(o, "lineSpacing", where, &obj->lineSpacing))
            return false;
        if (o.contains(QLatin1String("frame"))) {
            if (!string(o, "frame", where, &obj->frame))
                return false;
            // The letters may appear in any order or more than once; an empty frame draws no
            // lines.
            for (QChar c : std::as_const(obj->frame))
                if (!QStringLiteral("ltrb").contains(c))
                    return fail(keyWhere(where, "frame"),
                                QStringLiteral("\"%1\" may only hold the letters l, t, r and b").arg(obj->frame));
        }
        if (o.contains(QLatin1String("stretch"))) {
            if (!choice(o, "stretch", where, kStretches, &obj->stretch))
                return false;
            // Only text can grow, and only objects in a band can stretch to the band's height.
            if (obj->stretch == Stretch::Grow && obj->kind != ObjectKind::Text)
                return fail(keyWhere(where, "stretch"), QStringLiteral("only text objects grow with their text"));
            if (obj->stretch == Stretch::BandMax && !inBand)
                return fail(keyWhere(where, "stretch"), QStringLiteral("\"bandMax\" is for objects in a band"));
        }
        if (o.contains(QLatin1String("image")) && !string(o, "image", where, &obj->image))
            return false;
        if (o.contains(QLatin1String("box")) && !string(o, "box", where, &obj->box))
            return false;
        if (o.contains(QLatin1String("shrink")) && !boolean(o, "shrink", where, &obj->shrink))
            return false;
        if (o.contains(QLatin1String("label")) && !string(o, "label", where, &obj->label))
            return false;
        return true;
    }
};

QString lineColumn(const QByteArray &json, int offset)
{
    int line = 1, column = 1;
    for (int i = 0; i < offset && i < json.size(); ++i) {
        if (json.at(i) == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace

// Each failure stores its reason only when `error` is given; null is returned either way.
std::unique_ptr<Template> Template::fromJson(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("not valid JSON at %1: %2")
                         .arg(lineColumn(json, parseError.offset), parseError.errorString());
        return nullptr;
    }
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("a template must be a JSON object { ... }");
        return nullptr;
    }
    auto tpl = std::make_unique<Template>();
    Loader loader;
    if (!loader.read(doc.object(), tpl.get())) {
        if (error)
            *error = loader.error;
        return nullptr;
    }
    return tpl;
}

// QFile opens plain paths and ":/" resources alike. Errors from fromJson are wrapped in a sentence
// naming the file.
std::unique_ptr<Template> Template::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The report template %1 cannot be read: %2").arg(path, file.errorString());
        return nullptr;
    }
    QString why;
    auto tpl = fromJson(file.readAll(), &why);
    if (!tpl) {
        if (error)
            *error = QStringLiteral("The report template %1 is not valid: %2").arg(path, why);
        return nullptr;
    }
    // Without a "name" key the file's complete base name is used, so "intake.v2.json" gives
    // "intake.v2".
    if (tpl->name.isEmpty())
        tpl->name = QFileInfo(path).completeBaseName();
    return tpl;
}

// An index out of range is ignored.
void Template::setPageVisible(int index, bool visible)
{
    if (index >= 0 && index < pages.size())
        pages[index].visible = visible;
}

bool Template::isPageVisible(int index) const
{
    return index >= 0 && index < pages.size() && pages.at(index).visible;
}

// Pages are searched in order, and within each page its fixed objects before its bands, so a name
// that occurs twice resolves to the first such object.
TemplateObject *Template::findObject(const QString &name)
{
    // non-const walk: the lists detach, so a change through the pointer stays in this template
    for (TemplatePage &page : pages) {
        for (TemplateObject &obj : page.objects)
            if (obj.name.compare(name, Qt::CaseInsensitive) == 0)
                return &obj;
        for (Band &band : page.bands)
            for (TemplateObject &obj : band.objects)
                if (obj.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &obj;
    }
    return nullptr;
}

// The same search order as the non-const overload.
const TemplateObject *Template::findObject(const QString &name) const
{
    for (const TemplatePage &page : pages) {
        for (const TemplateObject &obj : page.objects)
            if (obj.name.compare(name, Qt::CaseInsensitive) == 0)
                return &obj;
        for (const Band &band : page.bands)
            for (const TemplateObject &obj : band.objects)
                if (obj.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &obj;
    }
    return nullptr;
}

} // namespace kiv::report
