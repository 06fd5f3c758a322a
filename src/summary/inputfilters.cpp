/*
 * Filters what may be typed or pasted into the clinical summary's editors, keyed by the column
 * each editor shows. A static table gives each column its rules, and inputMaxLength derives a
 * length limit from the table or from the column's width in the schema. filterTypedKey judges one
 * keystroke and acceptsText judges a whole text, both on the same rules. installInputFilter
 * attaches a KeyFilter event filter that runs filterTypedKey on each key press. For a QLineEdit it
 * also sets the length limit and a FieldValidator built on acceptsText, so pasted text meets the
 * same checks.
 */
#include "inputfilters.h"

#include "prompter.h"
#include "schema.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QValidator>

namespace kiv {

// Built once on first use and returned by reference, so the pointers that inputFilterFor returns
// stay valid for the rest of the program.
const QVector<FieldFilter> &inputFilterTable()
{
    using N = NumberFilter;
    // Each entry reads: column, refuse the warned characters, number kind, typed-length limit,
    // upper-case. A limit of 0 (SYSTOLIC) makes inputMaxLength fall back to the column's width in
    // the schema.
    static const QVector<FieldFilter> table = {
        // Vital signs (page 2), typed in capitals.
        {"SYSTOLIC", true, N::Decimal, 0, true},
        {"DIALOTIC", true, N::Decimal, 0, true},
        {"VITALHR", true, N::Whole, 3, true},
        {"VITALRR", true, N::Whole, 3, true},
        {"VITALTEMP", true, N::Decimal, 4, true},
        {"HEIGHT", true, N::Decimal, 6, true},
        {"WEIGHT", true, N::Decimal, 6, true},
        {"AUTOSATURATION", true, N::Decimal, 4, true},
        // Texts of pages 0 to 3.
        {"GENALTEREDSENSORIUMTXT", true, N::None, 0, true},
        {"PAIN_SITE", true, N::None, 0, false},
        {"PERTINENT_OTHERS_STATE", true, N::None, 0, false},
        {"PMH_OTHERSTEXT", true, N::None, 0, false},
        {"CHIEFCOMPLAINT", true, N::None, 0, false},
        {"HISTORYOFPRESENTILLNESS", true, N::None, 0, false},
        {"HEENOTH", true, N::None, 0, false},
        {"CHESOTHERS", true, N::None, 0, false},
        {"CVSOTHERS", true, N::None, 0, false},
        {"ABDOTHERS", true, N::None, 0, false},
        {"GUOTHERS", true, N::None, 0, false},
        {"SKINOTHERS", true, N::None, 0, false},
        {"NEUROOTHERS", true, N::None, 0, false},
        {"GRAVIDITY", true, N::None, 0, false},
        {"PARITY", true, N::None, 0, false},
        {"FULLTERM", true, N::None, 0, false},
        {"PREMATURE", true, N::None, 0, false},
        {"ABORTION", true, N::None, 0, false},
        {"LIVING", true, N::None, 0, false},
        // The order text of the doctor's order dialog.
        {"DOCTORSORDER", true, N::None, 0, false},
    };
    return table;
}

// Compares each entry in table order by exact, case-sensitive name, and the first match wins.
const FieldFilter *inputFilterFor(const QString &field)
{
    for (const FieldFilter &f : inputFilterTable())
        if (field == QLatin1String(f.field))
            return &f;
    return nullptr;
}

// The table's own positive limit wins: VITALHR gives 3. Otherwise the schema decides, and this
// also happens for columns with no filter entry. Returning 0 means no limit.
int inputMaxLength(const QString &field)
{
    const FieldFilter *f = inputFilterFor(field);
    if (f && f->maxLength > 0)
        return f->maxLength;
    // The loop returns at the first table that defines the column. A column found there of a
    // non-character type ends the search with 0, even if a later table also has it.
    for (const char *table : {"HIS_PHICCF4", "HIS_HOSPITALRECORD", "HIS_DOCTORSORDER"}) {
        const ColumnDef *c = Schema::column(QString::fromLatin1(table), field);
        if (c)
            return (c->type == ColType::Char || c->type == ColType::VarChar) ? c->width : 0;
    }
    return 0;
}

QString disallowedCharactersText()
{
    // Lists the same four characters that refusedCharacter rejects, with the double quote appended
    // as a single character.
    return QStringLiteral("System cannot allow these special characters! [&&,<,") + QLatin1Char('"')
        + QStringLiteral(",']");
}

namespace {

// Used both per keystroke and on whole texts, for entries that set disallowKeys.
bool refusedCharacter(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('&') || c == QLatin1Char('\'') || c == QLatin1Char('<');
}

// In number fields this passes alongside the digits, since it is neither a digit nor a dot.
const QChar kBackspace(0x08);

} // namespace

// Checks run in a fixed order, and a refused character is rejected with a warning before any
// number rule applies. Example for WEIGHT and the key '.': with editor text "72" it is accepted,
// with "72.5" it is refused silently, and with "  " it is refused and the editor is cleared.
KeyDecision filterTypedKey(const QString &field, const QString &editorText, QChar key)
{
    KeyDecision d;
    d.character = key;
    const FieldFilter *f = inputFilterFor(field);
    if (!f)
        return d;
    if (f->disallowKeys && refusedCharacter(key)) {
        d.accept = false;
        d.warn = true;
        return d; // the number filter sees no character
    }
    if (f->number != NumberFilter::None) {
        // The check unicode() < 128 limits isDigit to ASCII 0 to 9, so digits of other scripts are
        // refused.
        if (key == kBackspace || (key.isDigit() && key.unicode() < 128))
            return d;
        if (f->number == NumberFilter::Decimal && key == QLatin1Char('.')) {
            // The text is trimmed so that an editor holding only spaces counts as empty, which
            // stops a dot from being the first character.
            const QString t = editorText.trimmed();
            if (t.isEmpty()) {
                d.accept = false;
                d.clearEditor = true;
            } else if (t.contains(QLatin1Char('.'))) {
                d.accept = false;
            }
            return d;
        }
        // Any other character, such as a letter, a sign or a second kind of punctuation, is
        // refused without a warning.
        d.accept = false;
        return d;
    }
    // Only fields without a number kind reach this line, so number fields are never upper-cased.
    if (f->upperCase)
        d.character = key.toUpper();
    return d;
}

// Checks length first, then refused characters, then the number form. For Decimal fields "36.5"
// passes, while ".5" and "1.2.3" fail. An empty text always passes.
bool acceptsText(const QString &field, const QString &text)
{
    const FieldFilter *f = inputFilterFor(field);
    if (!f)
        return true;
    // This is the same limit that installInputFilter gives a line edit through setMaxLength.
    const int max = inputMaxLength(field);
    if (max > 0 && text.size() > max)
        return false;
    if (f->disallowKeys) {
        for (const QChar c : text)
            if (refusedCharacter(c))
                return false;
    }
    if (f->number == NumberFilter::None)
        return true;
    int dots = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128)
            continue;
        // Because of short-circuiting, a dot at index 0 is never counted. A second dot makes
        // ++dots equal 2 and falls through to rejection.
        if (f->number == NumberFilter::Decimal && c == QLatin1Char('.') && i > 0 && ++dots == 1)
            continue;
        return false;
    }
    return true;
}

namespace {

// Holds a line edit's whole text to the field's rules (pasted text included).
class FieldValidator : public QValidator {
public:
    FieldValidator(const QString &field, bool upper, QObject *parent)
        : QValidator(parent), m_field(field), m_upper(upper)
    {
    }
    // Upper-cases the text in place so the line edit shows capitals. Returning Invalid rather than
    // Intermediate makes the line edit reject the edit and keep its previous text.
    State validate(QString &input, int &) const override
    {
        if (m_upper)
            input = input.toUpper();
        return acceptsText(m_field, input) ? Acceptable : Invalid;
    }

private:
    QString m_field;
    bool m_upper;
};

// Tries each supported editor type in turn. Any other widget is read through its "text" property,
// which gives an empty string when the property does not exist.
QString editorText(QObject *editor)
{
    if (auto *le = qobject_cast<QLineEdit *>(editor))
        return le->text();
    if (auto *pe = qobject_cast<QPlainTextEdit *>(editor))
        return pe->toPlainText();
    if (auto *te = qobject_cast<QTextEdit *>(editor))
        return te->toPlainText();
    if (auto *sb = qobject_cast<QAbstractSpinBox *>(editor))
        return sb->text();
    return editor->property("text").toString();
}

// Tries the types in the same order as editorText, and sets an empty "text" property on any other
// widget.
void clearEditor(QObject *editor)
{
    if (auto *le = qobject_cast<QLineEdit *>(editor))
        le->clear();
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(editor))
        pe->clear();
    else if (auto *te = qobject_cast<QTextEdit *>(editor))
        te->clear();
    else if (auto *sb = qobject_cast<QAbstractSpinBox *>(editor))
        sb->clear();
    else
        editor->setProperty("text", QString());
}

// Only the three text editor types take the insertion, each at its cursor.
void insertText(QObject *editor, const QString &text)
{
    if (auto *le = qobject_cast<QLineEdit *>(editor))
        le->insert(text);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(editor))
        pe->insertPlainText(text);
    else if (auto *te = qobject_cast<QTextEdit *>(editor))
        te->insertPlainText(text);
}

// Sees each typed character before the editor does.
class KeyFilter : public QObject {
public:
    KeyFilter(const QString &field, Prompter &prompter, QObject *parent)
        : QObject(parent), m_field(field), m_prompter(prompter)
    {
    }

protected:
    // Returning true swallows the key press, and returning false lets the editor handle it as
    // usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Shortcuts, navigation and the keys that leave the editor are not typed characters.
        if (key->text().isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        switch (key->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return false;
        default:
            break;
        }
        const QString typed = key->text();
        if (typed.size() != 1)
            return false; // composed input is left to the validator
        // The editor's text is read before the key arrives, which is the state filterTypedKey
        // expects.
        const KeyDecision d = filterTypedKey(m_field, editorText(watched), typed.at(0));
        if (!d.accept) {
            if (d.clearEditor)
                clearEditor(watched);
            // The refusal is told beside the editor without taking the keyboard: the next key
            // the physician types still lands in the editor.
            if (d.warn)
                m_prompter.balloon(qobject_cast<QWidget *>(watched), disallowedCharactersText());
            return true;
        }
        // The character differs from the typed one only when it was upper-cased. The original key
        // is then swallowed and the capital is inserted in its place.
        if (d.character != typed.at(0) && !qobject_cast<QLineEdit *>(watched)) {
            // Line edits get capitals from their validator; other editors here.
            insertText(watched, QString(d.character));
            return true;
        }
        return false;
    }

private:
    QString m_field;
    Prompter &m_prompter;
};

} // namespace

// The event filter is installed on any editor type, but the validator only on a QLineEdit. A limit
// of 0 leaves the line edit's own maximum in place.
void installInputFilter(QWidget *editor, const QString &field, Prompter &prompter)
{
    const FieldFilter *f = inputFilterFor(field);
    if (!editor || !f)
        return;
    editor->installEventFilter(new KeyFilter(field, prompter, editor));
    if (auto *le = qobject_cast<QLineEdit *>(editor)) {
        const int max = inputMaxLength(field);
        if (max > 0)
            le->setMaxLength(max);
        le->setValidator(new FieldValidator(field, f->upperCase, le));
    }
}

} // namespace kiv
