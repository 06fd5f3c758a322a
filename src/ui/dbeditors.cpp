/*
 * Provides data-bound editor widgets: a line edit, memo, check box, date edit, radio group and
 * lookup combo, each tied by a FieldLink to one field of a Dataset's current row. FieldLink
 * listens to the dataset's open, close, current-row, state and row-changed signals and calls the
 * editor's readField() to refresh it. Its write() pushes an edit into the dataset and re-reads if
 * the dataset refuses it. The m_writing flag stops the editor's own writes from echoing back as
 * re-reads, and m_reading lets handlers ignore changes caused by a re-read. DbEditor adds locking
 * (a tinted palette plus each editor's applyLocked) and a red FlagFrame overlay; DbDateEdit holds
 * typed text as pending until it parses as a date or the editor is left.
 */
#include "dbeditors.h"

#include "datetext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QFrame>
#include <QAction>
#include <QToolButton>
#include <algorithm>
#include <QTimer>
#include <QWheelEvent>

namespace kiv {

namespace {

// The red border of a flagged editor: a transparent child that follows the editor's size and
// draws only its outline, so flagging changes neither the editor's look nor its size.
class FlagFrame : public QWidget {
public:
    // As a child of the editor the frame paints on top of it; being transparent to mouse events
    // lets clicks still reach the editor beneath.
    explicit FlagFrame(QWidget *editor) : QWidget(editor)
    {
        setObjectName(QStringLiteral("flagFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // The editor's resize events reach eventFilter, which keeps the frame exactly the editor's
        // size.
        editor->installEventFilter(this);
        setGeometry(editor->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            // raise() keeps the outline above the editor's other children, such as a date editor's
            // calendar button.
            raise();
        }
        // Returning false lets the editor still handle its own resize.
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPen pen(QColor(0xd4, 0x00, 0x00));
        pen.setWidth(2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        // Inset by one pixel so the 2-pixel pen, drawn centred on the rectangle, stays inside the
        // widget.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// A null value shows as empty text; Date and DateTime fields go through
// displayDate/displayDateTime, and anything else shows its string form.
QString fieldText(const QVariant &v, const FieldDef *def)
{
    if (v.isNull())
        return QString();
    if (def && def->type == FieldType::DateTime)
        return displayDateTime(v.toDateTime());
    if (def && def->type == FieldType::Date)
        return displayDate(v.toDate());
    return v.toString();
}

// Locked and disabled editors keep the dark text of an editable one; a locked editor sits on a
// light tint instead of white. Only the ability to edit changes, never the legibility.
void applyLockedLook(QWidget *w, bool locked)
{
    // The application palette for this widget is the reference, so repeated calls never compound
    // earlier changes.
    const QPalette normal = QApplication::palette(w);
    QPalette p = w->palette();
    // Disabled text colours are copied from the active ones so a disabled editor stays as readable
    // as an editable one.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, normal.color(QPalette::Active, role));
    p.setColor(QPalette::Disabled, QPalette::Base, lockedBackground());
    // Active and inactive backgrounds switch between the tint and the normal base; the disabled
    // background is always the tint.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Base, locked ? lockedBackground() : normal.color(group, QPalette::Base));
    w->setPalette(p);
}

// Leaving an editor for one of its own pop-ups (menus, calendars) is not leaving it.
bool leavesEditor(const QFocusEvent *event)
{
    // Focus lost to a popup or to a change of active window does not count, so editingFinished is
    // emitted only when the user really moves on.
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

} // namespace

// ---------------------------------------------------------------- FieldLink

FieldLink::FieldLink(QWidget *editor, std::function<void()> read)
    : QObject(editor), m_editor(editor), m_read(std::move(read))
{
}

// Earlier connections are dropped first, so rebinding never leaves a previous dataset driving this
// editor.
void FieldLink::bind(Dataset *dataset, const QString &field)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_ds = dataset;
    m_field = field;
    if (dataset) {
        // Re-reads are skipped while this link writes, otherwise the signals raised by setValue
        // would overwrite the editor's text mid-edit.
        auto reread = [this] {
            if (!m_writing)
                read();
        };
        m_connections << connect(dataset, &Dataset::opened, this, reread)
                      << connect(dataset, &Dataset::closed, this, reread)
                      << connect(dataset, &Dataset::currentChanged, this, reread)
                      << connect(dataset, &Dataset::stateChanged, this, reread)
                      << connect(dataset, &Dataset::rowChanged, this, &FieldLink::onRowChanged);
    }
}

// Only a change to the current row concerns the editor; changes to other rows, as a grid makes
// them, are ignored.
void FieldLink::onRowChanged(int row)
{
    if (!m_writing && m_ds && row == m_ds->currentRow())
        read();
}

const FieldDef *FieldLink::fieldDef() const
{
    return m_ds ? m_ds->field(m_field) : nullptr;
}

bool FieldLink::hasValue() const
{
    // A value exists only for an open dataset positioned on a row and having the field; otherwise
    // value() gives a null QVariant.
    return m_ds && m_ds->isOpen() && m_ds->currentRow() >= 0 && m_ds->fieldIndex(m_field) >= 0;
}

QVariant FieldLink::value() const
{
    return hasValue() ? m_ds->value(m_field) : QVariant();
}

Result FieldLink::write(const QVariant &value)
{
    if (!m_ds)
        return Result::failure(QStringLiteral("The editor %1 is not bound to a dataset.").arg(m_editor->objectName()));
    // m_writing brackets setValue so the signals it raises do not re-read into the editor.
    m_writing = true;
    Result r = m_ds->setValue(m_field, value);
    m_writing = false;
    // edited is emitted only after the dataset accepted the value.
    if (r)
        emit edited();
    else
        read(); // show what the dataset holds
    return r;
}

void FieldLink::read()
{
    // The previous flag is restored rather than cleared, so a read nested inside another read
    // still reports isReading() until the outer one ends.
    const bool was = m_reading;
    m_reading = true;
    m_read();
    m_reading = was;
}

// ---------------------------------------------------------------- DbEditor

QColor lockedBackground()
{
    return QColor(0xee, 0xf2, 0xf7);
}

DbEditor::DbEditor(QWidget *self) : m_widget(self), m_link(new FieldLink(self, [this] { readField(); }))
{
    // The palette is adjusted even when unlocked, so disabled editors keep dark text from the
    // start.
    applyLockedLook(self, false);
}

void DbEditor::bind(Dataset *dataset, const QString &field)
{
    // The order matters: bind first, then fieldBound lets the editor adapt to the field's
    // definition (such as a length limit), then read shows the current value.
    m_link->bind(dataset, field);
    fieldBound();
    m_link->read();
}

void DbEditor::setLocked(bool locked)
{
    m_locked = locked;
    applyLocked(locked);
    applyLockedLook(m_widget, locked);
}

void DbEditor::setFlagged(bool flagged)
{
    m_flagged = flagged;
    // The frame is created on the first flag and afterwards only shown or hidden.
    if (flagged && !m_flagFrame)
        m_flagFrame = new FlagFrame(m_widget);
    if (m_flagFrame) {
        m_flagFrame->setVisible(flagged);
        if (flagged) {
            m_flagFrame->setGeometry(m_widget->rect());
            // Raising again keeps the outline above any children added since the frame was made.
            m_flagFrame->raise();
        }
    }
}

DbEditor *dbEditor(QWidget *widget)
{
    // Gives nullptr for widgets that are not data-bound editors, which is how callers tell them
    // apart.
    return dynamic_cast<DbEditor *>(widget);
}

// ---------------------------------------------------------------- DbTextEdit

DbTextEdit::DbTextEdit(QWidget *parent) : QLineEdit(parent), DbEditor(this)
{
    // textEdited fires only for typing, not for setText in readField, so reading the field never
    // writes it back.
    connect(this, &QLineEdit::textEdited, this, &DbTextEdit::onTextEdited);
    // Return ends the edit just as leaving the editor does.
    connect(this, &QLineEdit::returnPressed, link(), &FieldLink::editingFinished);
}

DbTextEdit::DbTextEdit(Dataset *dataset, const QString &field, QWidget *parent) : DbTextEdit(parent)
{
    bind(dataset, field);
}

void DbTextEdit::setLimit(int characters)
{
    m_limit = characters;
    // Re-applying the length makes the new limit take effect without rebinding.
    fieldBound();
}

void DbTextEdit::fieldBound()
{
    const FieldDef *def = link()->fieldDef();
    const bool textField = def
        && (def->type == FieldType::String || def->type == FieldType::FixedChar || def->type == FieldType::Memo);
    // Text fields with a declared size cap the length, other fields get 32767; for example a
    // String field of size 20 with setLimit(10) gives maxLength 10.
    int n = textField && def->size > 0 ? def->size : 32767;
    if (m_limit > 0)
        n = qMin(n, m_limit);
    setMaxLength(n);
}

void DbTextEdit::readField()
{
    const QString text = fieldText(link()->value(), link()->fieldDef());
    // Set only when different, so cursor and selection survive a re-read that brings the same
    // text.
    if (text != this->text())
        setText(text);
}

void DbTextEdit::onTextEdited(const QString &typed)
{
    QString text = typed;
    // Upper-casing replaces the text, which moves the cursor, so the position is restored; setText
    // does not emit textEdited, so this does not recurse.
    if (m_upper && text != text.toUpper()) {
        const int pos = cursorPosition();
        text = text.toUpper();
        setText(text);
        setCursorPosition(pos);
    }
    (void)link()->write(text.isEmpty() ? QVariant() : QVariant(text));
}

void DbTextEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (leavesEditor(event))
        emit link()->editingFinished();
}

// ---------------------------------------------------------------- DbMemo

DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent), DbEditor(this)
{
    // Tab moves to the next control instead of inserting a tab character.
    setTabChangesFocus(true);
    // textChanged also fires for setPlainText during a re-read, which onTextChanged filters out
    // through isReading().
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::onTextChanged);
}

DbMemo::DbMemo(Dataset *dataset, const QString &field, QWidget *parent) : DbMemo(parent)
{
    bind(dataset, field);
}

void DbMemo::setLimit(int characters)
{
    // Unlike DbTextEdit the limit is enforced in onTextChanged, since QPlainTextEdit has no
    // maximum length of its own.
    m_limit = characters;
}

int DbMemo::maxLength() const
{
    const FieldDef *def = link()->fieldDef();
    // Only a non-memo field with a size contributes; for example size 200 with limit 500 gives
    // 200, a memo with limit 500 gives 500, and neither gives 0, meaning no cap.
    int n = def && def->type != FieldType::Memo && def->size > 0 ? def->size : 0;
    if (m_limit > 0)
        n = n > 0 ? qMin(n, m_limit) : m_limit;
    return n;
}

void DbMemo::readField()
{
    const QString text = fieldText(link()->value(), link()->fieldDef());
    // m_accepted is the text the dataset holds, the baseline for both detecting a change and
    // restoring a refused one.
    m_accepted = text;
    if (text != toPlainText())
        setPlainText(text);
}

void DbMemo::onTextChanged()
{
    // Changes made by a re-read are not user edits and must not be written back.
    if (link()->isReading())
        return;
    const QString text = toPlainText();
    if (text == m_accepted)
        return;
    const int max = maxLength();
    if (max > 0 && text.size() > max) {
        // Refused as a whole: what was there stays, the cursor where the change began.
        const int pos = qMin(textCursor().position(), m_accepted.size());
        // The re-read puts back the stored text; its own textChanged is ignored by the isReading()
        // check.
        link()->read();
        QTextCursor c = textCursor();
        c.setPosition(qMin(pos, m_accepted.size()));
        setTextCursor(c);
        return;
    }
    // The baseline moves to the new text before the write, so the next change is compared against
    // it.
    m_accepted = text;
    (void)link()->write(text.isEmpty() ? QVariant() : QVariant(text));
}

void DbMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (leavesEditor(event))
        emit link()->editingFinished();
}

// ---------------------------------------------------------------- DbCheckBox

DbCheckBox::DbCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent), DbEditor(this)
{
    // clicked is emitted only for user toggles, not for setChecked in readField.
    connect(this, &QCheckBox::clicked, this, &DbCheckBox::onClicked);
}

DbCheckBox::DbCheckBox(const QString &caption, Dataset *dataset, const QString &field, QWidget *parent)
    : DbCheckBox(caption, parent)
{
    bind(dataset, field);
}

void DbCheckBox::setValues(const QString &checkedValue, const QString &uncheckedValue)
{
    m_checked = checkedValue;
    m_unchecked = uncheckedValue;
    // Re-read because which stored value counts as checked has changed.
    link()->read();
}

void DbCheckBox::readField()
{
    // Only the checked value, after trimming, ticks the box; the unchecked value, null and any
    // other code all show it unticked.
    const bool on = link()->value().toString().trimmed() == m_checked;
    if (on != isChecked())
        setChecked(on);
}

void DbCheckBox::onClicked(bool checked)
{
    (void)link()->write(checked ? m_checked : m_unchecked);
}

bool DbCheckBox::hitButton(const QPoint &pos) const
{
    // A locked box reports no hit, so mouse clicks cannot toggle it while it stays enabled and
    // legible.
    return !isLocked() && QCheckBox::hitButton(pos);
}

void DbCheckBox::keyPressEvent(QKeyEvent *event)
{
    // Space is the keyboard toggle; other keys such as Tab still work while locked.
    if (isLocked() && event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

// ---------------------------------------------------------------- DbDateEdit

namespace {

// Dynamic property that setCalendarStart puts on any widget and calendarStart searches for up the
// parent chain.
const char kCalendarStart[] = "kivCalendarStart";

// The small calendar drawn at the end of a date editor.
QIcon calendarIcon(const QColor &ink)
{
    // A 16x16 outline with a filled top bar and a three-by-two grid of day marks, drawn in the
    // given colour.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(ink);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(1, 2, 14, 3, ink);
    for (int y = 7; y <= 11; y += 3)
        for (int x = 3; x <= 11; x += 3)
            p.fillRect(x, y, 2, 2, ink);
    return QIcon(pm);
}

// The calendar's pop-up: Esc closes it without picking.
class CalendarPopup : public QFrame {
public:
    explicit CalendarPopup(QWidget *owner) : QFrame(owner, Qt::Popup)
    {
        setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        calendar = new QCalendarWidget(this);
        calendar->setObjectName(QStringLiteral("calendar"));
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(calendar);
    }
    QCalendarWidget *calendar;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            hide();
            event->accept();
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

// Stored values may be dates or date-times; only the date part is used, and null gives an invalid
// date.
QDate storedDate(const QVariant &v)
{
    if (v.isNull())
        return QDate();
    return v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
}

} // namespace

DbDateEdit::DbDateEdit(QWidget *parent) : QLineEdit(parent), DbEditor(this)
{
    setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
    // The calendar button sits inside the box, at its end, at its full size.
    m_calendarButton = new QToolButton(this);
    m_calendarButton->setObjectName(QStringLiteral("calendarButton"));
    // The icon takes the editor's text colour so it matches the palette.
    m_calendarButton->setIcon(calendarIcon(palette().color(QPalette::Text)));
    m_calendarButton->setToolTip(QStringLiteral("Pick the date from a calendar (F4)"));
    m_calendarButton->setAutoRaise(true);
    // NoFocus keeps focus in the line edit when the button is clicked, so a click does not count
    // as leaving the editor.
    m_calendarButton->setFocusPolicy(Qt::NoFocus);
    m_calendarButton->setCursor(Qt::ArrowCursor);
    connect(m_calendarButton, &QToolButton::clicked, this, &DbDateEdit::showCalendar);
    placeCalendarButton();
    connect(this, &QLineEdit::textEdited, this, &DbDateEdit::onTextEdited);
}

DbDateEdit::DbDateEdit(Dataset *dataset, const QString &field, QWidget *parent) : DbDateEdit(parent)
{
    bind(dataset, field);
}

QSize DbDateEdit::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    // Wide enough for a sample one digit longer than the display format, plus the button when
    // shown and 14 pixels of frame and margin.
    const int text = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000"));
    const int button = m_calendarShown ? m_calendarButton->sizeHint().width() : 0;
    size.setWidth(text + button + 14);
    return size;
}

void DbDateEdit::placeCalendarButton()
{
    const QSize size = m_calendarButton->sizeHint();
    const int width = m_calendarShown ? size.width() : 0;
    // The button is pinned 2 pixels from the right and centred vertically, and a right text margin
    // of its width keeps text from running under it; hidden, it has width 0 and leaves no margin.
    m_calendarButton->setGeometry(this->width() - width - 2, (height() - size.height()) / 2, width, size.height());
    setTextMargins(0, 0, width, 0);
}

void DbDateEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeCalendarButton();
}

void DbDateEdit::readField()
{
    const QDate d = storedDate(link()->value());
    const int row = dataset() ? dataset()->currentRow() : -1;
    // A write to another field of the row re-reads every editor: text being typed, or shown as
    // invalid, stays while the date it would replace is the one stored.
    if ((m_pending || m_invalid) && d == m_date && row == m_typedRow)
        return;
    // Otherwise pending text and the invalid mark are dropped and the stored date is shown.
    m_pending = false;
    m_typing = false;
    setInvalid(false);
    showDate(d);
}

void DbDateEdit::applyLocked(bool locked)
{
    setReadOnly(locked);
    // Locking makes the editor read-only but leaves it enabled, so its text can still be selected
    // and copied.
    m_calendarButton->setEnabled(!locked);
}

void DbDateEdit::changeDate(const QDate &date)
{
    // dateChanged is emitted only on a real change, including to or from an invalid (empty) date.
    if (date == m_date)
        return;
    m_date = date;
    emit dateChanged(date);
}

void DbDateEdit::showDate(const QDate &date)
{
    changeDate(date);
    // The text is rewritten every time, which also normalises how a typed date is shown.
    setText(displayDate(date));
}

void DbDateEdit::writeDate(const QDate &date)
{
    changeDate(date);
    // Without a dataset only the editor's own date changes.
    if (!link()->dataset())
        return;
    if (link()->hasValue() && storedDate(link()->value()) == date)
        return; // nothing changes: the record is not put into editing
    (void)link()->write(date.isValid() ? QVariant(date) : QVariant());
}

// Drops any typing in progress, writes, then shows m_date; if the dataset refuses the date, the
// failed write's re-read has already put the stored date back into m_date, so that is what shows.
void DbDateEdit::setDate(const QDate &date)
{
    m_pending = false;
    m_typing = false;
    setInvalid(false);
    writeDate(date);
    showDate(m_date);
}

void DbDateEdit::onTextEdited(const QString &text)
{
    if (isReadOnly())
        return;
    startTyping();
    const QString typed = text.trimmed();
    // An emptied box, or a complete date with its four-digit year, is written at once; anything
    // else waits for the editor to be left.
    const QDate d = typed.isEmpty() ? QDate() : parseTypedDate(typed, false);
    // For example 03/05/2026 is written at once, while 03/05/20 waits, as does an emptied box when
    // empty dates are not allowed.
    if ((typed.isEmpty() && m_allowEmpty) || d.isValid()) {
        m_pending = false;
        setInvalid(false);
        writeDate(d);
        if (typed.isEmpty())
            m_beforeTyping = QDate(); // emptied on purpose: text typed next that is no date keeps it empty
        return;
    }
    // m_typedRow remembers the row, so readField keeps the pending text only while the dataset
    // stays on that row.
    m_pending = true;
    m_typedRow = dataset() ? dataset()->currentRow() : -1;
}

// m_beforeTyping is captured only at the first keystroke of a run, so a date written partway
// through can later be taken back.
void DbDateEdit::startTyping()
{
    if (!m_typing) {
        m_typing = true;
        m_beforeTyping = m_date;
    }
}

void DbDateEdit::finishTyping()
{
    const bool typing = m_typing;
    m_typing = false;
    if (!m_pending) {
        if (text() != displayDate(m_date))
            setText(displayDate(m_date)); // a date typed as 3/5/2026 shows as 03/05/2026
        return;
    }
    // The text is parsed once more with the flag that the per-keystroke parse left false set to
    // true.
    const QDate d = parseTypedDate(text(), true);
    if (!d.isValid() && text().trimmed().isEmpty() && m_allowEmpty) {
        m_pending = false; // emptied and written as typed
        return;
    }
    if (!d.isValid()) {
        // The date stored before the typing stays (a complete date typed on the way, as in
        // 03/05/20261, is taken back).
        setInvalid(true);
        // The earlier date is restored only when this typing run changed it; the invalid text
        // stays shown with its red frame.
        if (typing && m_beforeTyping != m_date)
            writeDate(m_beforeTyping);
        return;
    }
    m_pending = false;
    setInvalid(false);
    writeDate(d);
    showDate(m_date);
}

void DbDateEdit::setInvalid(bool invalid)
{
    // The early return keeps the saved tooltip from being replaced by the warning on repeated
    // calls.
    if (invalid == m_invalid)
        return;
    m_invalid = invalid;
    if (invalid) {
        m_plainToolTip = toolTip();
        setToolTip(QStringLiteral("This is not a date. ") + typedDateHint(m_allowEmpty));
        if (!m_invalidFrame) {
            // A separate frame from the one setFlagged uses, so the invalid mark and the
            // required-field flag show and hide independently.
            m_invalidFrame = new FlagFrame(this);
            m_invalidFrame->setObjectName(QStringLiteral("invalidFrame"));
        }
        m_invalidFrame->setGeometry(rect());
        m_invalidFrame->show();
        m_invalidFrame->raise();
    } else {
        setToolTip(m_plainToolTip);
        if (m_invalidFrame)
            m_invalidFrame->hide();
    }
}

void DbDateEdit::setCalendarPopup(bool enable)
{
    m_calendarShown = enable;
    m_calendarButton->setVisible(enable);
    placeCalendarButton();
    // Without the button the editor sits in a narrow column whose caption says how to type it.
    setPlaceholderText(enable ? QStringLiteral("mm/dd/yyyy") : QString());
}

bool DbDateEdit::calendarPopup() const
{
    return m_calendarShown;
}

QCalendarWidget *DbDateEdit::calendarWidget()
{
    // The popup and its calendar are made on first use and reused afterwards.
    if (!m_calendar) {
        auto *popup = new CalendarPopup(this);
        m_popup = popup;
        m_calendar = popup->calendar;
        // A click or an activation both pick the date; the popup closes either way, but the date
        // is written only while the editor is editable.
        auto pick = [this](const QDate &date) {
            m_popup->hide();
            if (!isReadOnly())
                setDate(date);
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, pick);
        connect(m_calendar, &QCalendarWidget::activated, this, pick);
    }
    return m_calendar;
}

void DbDateEdit::setCalendarStart(QWidget *widget, const QDate &date)
{
    // An invalid date removes the property, so the search falls through to ancestors or today.
    if (widget)
        widget->setProperty(kCalendarStart, date.isValid() ? QVariant(date) : QVariant());
}

QDate DbDateEdit::calendarStart() const
{
    // The nearest widget, starting with the editor itself, that holds a valid start date wins; if
    // none does, today is used.
    for (const QWidget *w = this; w; w = w->parentWidget()) {
        const QVariant start = w->property(kCalendarStart);
        if (start.isValid() && start.toDate().isValid())
            return start.toDate();
    }
    return QDate::currentDate();
}

void DbDateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    QCalendarWidget *calendar = calendarWidget();
    // An empty editor opens on the start date, and the calendar turns to that date's month.
    const QDate shown = m_date.isValid() ? m_date : calendarStart();
    calendar->setSelectedDate(shown);
    calendar->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    // Opens just below the editor, or above it when it would run past the screen's available
    // bottom; horizontally it is clamped inside the screen, to the left edge when wider than the
    // screen.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        if (at.y() + m_popup->height() > avail.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    // PopupFocusReason makes the line edit's loss of focus not count as leaving it, so no typing
    // is finished.
    calendar->setFocus(Qt::PopupFocusReason);
}

void DbDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly()) {
        // F4 and Alt+Down open the calendar, as they open a combo box's list.
        if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
            showCalendar();
            event->accept();
            return;
        }
        // Delete on a shown date empties it; Delete and Backspace on selected text edit it as
        // any text (the whole text selected and deleted: an empty date).
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && !hasSelectedText()
            && !m_pending && !text().isEmpty() && m_allowEmpty) {
            clear();
            setDate(QDate());
            event->accept();
            return;
        }
        // Enter settles pending text at once, as leaving the editor does.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            finishTyping();
        // A character typed into a shown date begins a new date: it replaces the old one whole,
        // wherever the cursor was (Backspace and Delete edit the text as it is).
        const QString typed = event->text();
        // Only a printable character without Ctrl, Alt or Meta, and only while the text is exactly
        // the displayed stored date; once a typing run has started, keys edit the text normally.
        if (!m_typing && typed.size() == 1 && typed.at(0).isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            && !text().isEmpty() && text() == displayDate(m_date))
            selectAll();
    }
    QLineEdit::keyPressEvent(event);
}

void DbDateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (leavesEditor(event)) {
        // Typing is settled before editingFinished, so listeners see the final date.
        finishTyping();
        emit link()->editingFinished();
    }
}

// ---------------------------------------------------------------- DbRadioGroup

DbRadioGroup::DbRadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent), DbEditor(this), m_group(new QButtonGroup(this))
{
    // The grid is owned by the group box; setItems reaches it through layout().
    new QGridLayout(this);
    connect(m_group, &QButtonGroup::idClicked, this, &DbRadioGroup::onButtonClicked);
}

DbRadioGroup::DbRadioGroup(const QString &title, Dataset *dataset, const QString &field, QWidget *parent)
    : DbRadioGroup(title, parent)
{
    bind(dataset, field);
}

void DbRadioGroup::setItems(const QList<Item> &items, int columns)
{
    // Old buttons are taken out of the group and deleted before the new ones are made.
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_items = items;
    auto *grid = static_cast<QGridLayout *>(layout());
    columns = qMax(1, columns);
    // Items fill the grid column by column: 5 items in 2 columns give 3 rows, so items 0 to 2 go
    // in column 0 and items 3 and 4 in column 1.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i].caption, this);
        // Buttons are named after the group with their index appended, as in G_0 and G_1 for a
        // group named G.
        b->setObjectName(objectName() + QStringLiteral("_") + QString::number(i));
        // The button's id is its item index, which idClicked passes to onButtonClicked.
        m_group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    // New buttons take the current lock state and show the stored code.
    applyLocked(isLocked());
    link()->read();
}

QRadioButton *DbRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

int DbRadioGroup::itemIndex() const
{
    // checkedId gives -1 when no button is checked.
    return m_group->checkedId();
}

void DbRadioGroup::readField()
{
    const QString code = link()->value().toString().trimmed();
    int index = -1;
    // The trimmed stored code is compared case-insensitively; an empty or unknown code matches no
    // item.
    for (int i = 0; i < m_items.size() && index < 0; ++i)
        if (!code.isEmpty() && m_items[i].code.compare(code, Qt::CaseInsensitive) == 0)
            index = i;
    if (index == itemIndex())
        return;
    if (index >= 0) {
        m_group->button(index)->setChecked(true);
    } else {
        // An exclusive group cannot uncheck its last checked button, so exclusivity is lifted
        // while all are cleared.
        m_group->setExclusive(false);
        for (QAbstractButton *b : m_group->buttons())
            b->setChecked(false);
        m_group->setExclusive(true);
    }
}

void DbRadioGroup::onButtonClicked(int index)
{
    if (index >= 0 && index < m_items.size())
        (void)link()->write(m_items[index].code);
}

void DbRadioGroup::applyLocked(bool locked)
{
    for (QAbstractButton *b : m_group->buttons()) {
        // Locked buttons let mouse events through and take no focus, so they keep their look but
        // cannot be changed.
        b->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
        b->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    }
}

// ---------------------------------------------------------------- DbLookupCombo

DbLookupCombo::DbLookupCombo(QWidget *parent) : QComboBox(parent), DbEditor(this)
{
    setEditable(false);
    // activated fires only on a user choice, not for setCurrentIndex in readField.
    connect(this, &QComboBox::activated, this, &DbLookupCombo::onActivated);
}

void DbLookupCombo::setListSource(Dataset *list, const QString &keyField, const QString &displayField)
{
    for (const auto &c : m_listConnections)
        disconnect(c);
    m_listConnections.clear();
    m_list = list;
    m_keyField = keyField;
    m_displayField = displayField;
    if (list) {
        // Any change to the list dataset rebuilds the items.
        for (auto signal : {&Dataset::rowInserted, &Dataset::rowRemoved, &Dataset::rowChanged})
            m_listConnections << connect(list, signal, this, &DbLookupCombo::reloadList);
        m_listConnections << connect(list, &Dataset::opened, this, &DbLookupCombo::reloadList)
                          << connect(list, &Dataset::closed, this, &DbLookupCombo::reloadList);
    }
    reloadList();
}

void DbLookupCombo::reloadList()
{
    // Signals are blocked so clearing and refilling emit no index changes.
    const bool was = blockSignals(true);
    clear();
    if (m_list && m_list->isOpen()) {
        const int key = m_list->fieldIndex(m_keyField);
        const int shown = m_list->fieldIndex(m_displayField);
        for (int r = 0; r < m_list->recordCount(); ++r)
            addItem(m_list->rowValue(r, shown).toString().trimmed(), m_list->rowValue(r, key));
    }
    // The selection is reset, then the re-read picks the item matching the stored key.
    setCurrentIndex(-1);
    blockSignals(was);
    link()->read();
}

QVariant DbLookupCombo::currentKey() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void DbLookupCombo::readField()
{
    const QVariant key = link()->value();
    int index = -1;
    // A null key selects nothing; otherwise the first item whose key matches by sameValue is
    // chosen.
    if (!key.isNull())
        for (int i = 0; i < count() && index < 0; ++i)
            if (sameValue(itemData(i), key))
                index = i;
    // An index of -1, when the stored key is not in the list, clears the shown choice.
    if (index != currentIndex())
        setCurrentIndex(index);
}

void DbLookupCombo::onActivated(int index)
{
    if (isLocked() || index < 0)
        return;
    (void)link()->write(itemData(index));
}

void DbLookupCombo::showPopup()
{
    if (isLocked())
        return;
    // Marks that this editor opened the list, so hidePopup announces closedUp once per opening.
    m_popupShown = true;
    QComboBox::showPopup();
}

void DbLookupCombo::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_popupShown)
        return;
    m_popupShown = false;
    // The choice is written when the combo reports it, just after the list closes.
    QTimer::singleShot(0, this, [this] { emit closedUp(); });
}

void DbLookupCombo::keyPressEvent(QKeyEvent *event)
{
    // Keys, like the wheel below, are ignored while locked, so the choice cannot change without
    // the list.
    if (isLocked()) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbLookupCombo::wheelEvent(QWheelEvent *event)
{
    if (isLocked()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace kiv
