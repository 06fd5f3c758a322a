#pragma once

#include <QChar>
#include <QString>
#include <QVector>

class QWidget;

namespace kiv {

class Prompter;

// What kind of number an editor takes, if any.
enum class NumberFilter {
    None,
    Decimal, // digits and one "." that is not the first character (`DisAllowChars`)
    Whole,   // digits only (`DisAllowCharsHHANDRR`)
};

// The key filters and lengths of one editor of the clinical summary, by the column it shows.
struct FieldFilter {
    const char *field;
    bool disallowKeys;   // `DisallowKeys`: refuses ", &, ' and < with a warning
    NumberFilter number;
    int maxLength;       // characters that can be typed; 0 = the column's width, if it has one
    bool upperCase;      // typed letters become capitals
};

// Every filtered editor of pages 0 to 3 (and the doctor's order text).
const QVector<FieldFilter> &inputFilterTable();
// The filter of a column, or nullptr when the column's editor has none.
const FieldFilter *inputFilterFor(const QString &field);
// The most characters an editor of that column takes: the table's limit, else the column's
// width in its table; 0 = no limit.
int inputMaxLength(const QString &field);

// The warning of `DisallowKeys`.
QString disallowedCharactersText();

// What happens to one typed character.
struct KeyDecision {
    bool accept = true;
    bool warn = false;         // show disallowedCharactersText()
    bool clearEditor = false;  // a "." typed into an empty number editor empties it
    QChar character;           // the character that reaches the editor (upper-cased where the
                               // editor types in capitals)
};

// The filters of `field` applied to one typed character, with the editor's text as it is before
// the character arrives. Backspace is "\b". Characters of fields without a filter pass.
KeyDecision filterTypedKey(const QString &field, const QString &editorText, QChar key);

// Whether a whole text may stand in the editor of `field` (pasted text, or a text as typed):
// no refused character, the number form, and the length limit.
bool acceptsText(const QString &field, const QString &text);

// Installs the filters of `field` on an editor (QLineEdit, QPlainTextEdit, QTextEdit, spin box or
// any widget that takes key presses): typed characters go through filterTypedKey (the warning
// as a balloon at the editor through `prompter`, so that no following key is lost); a QLineEdit also gets the length limit and a validator built on
// acceptsText, so that pasted text is held to the same rules (and typed in capitals where the
// field wants them). Does nothing for columns without a filter. The filter objects are children
// of the editor; `prompter` must outlive it.
void installInputFilter(QWidget *editor, const QString &field, Prompter &prompter);

} // namespace kiv
