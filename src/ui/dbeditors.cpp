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
#include <QTimer>
#include <QWheelEvent>

namespace kiv {

namespace {

// The red border of a flagged editor: a transparent child that follows the editor's size and
// draws only its outline, so flagging changes neither the editor's look nor its size.
class FlagFrame : public QWidget {
public:
    explicit FlagFrame(QWidget *editor) : QWidget(editor)
    {
        setObjectName(QStringLiteral("flagFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        editor->installEventFilter(this);
        setGeometry(editor->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPen pen(QColor(0xd4, 0x00, 0x00));
        pen.setWidth(2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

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
    const QPalette normal = QApplication::palette(w);
    QPalette p = w->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, normal.color(QPalette::Active, role));
    p.setColor(QPalette::Disabled, QPalette::Base, lockedBackground());
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Base, locked ? lockedBackground() : normal.color(group, QPalette::Base));
    w->setPalette(p);
}

// Leaving an editor for one of its own pop-ups (menus, calendars) is not leaving it.
bool leavesEditor(const QFocusEvent *event)
{
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

} // namespace

// ---------------------------------------------------------------- FieldLink

FieldLink::FieldLink(QWidget *editor, std::function<void()> read)
    : QObject(editor), m_editor(editor), m_read(std::move(read))
{
}

void FieldLink::bind(Dataset *dataset, const QString &field)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_ds = dataset;
    m_field = field;
    if (dataset) {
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
    m_writing = true;
    Result r = m_ds->setValue(m_field, value);
    m_writing = false;
    if (r)
        emit edited();
    else
        read(); // show what the dataset holds
    return r;
}

void FieldLink::read()
{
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
    applyLockedLook(self, false);
}

void DbEditor::bind(Dataset *dataset, const QString &field)
{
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
    if (flagged && !m_flagFrame)
        m_flagFrame = new FlagFrame(m_widget);
    if (m_flagFrame) {
        m_flagFrame->setVisible(flagged);
        if (flagged) {
            m_flagFrame->setGeometry(m_widget->rect());
            m_flagFrame->raise();
        }
    }
}

DbEditor *dbEditor(QWidget *widget)
{
    return dynamic_cast<DbEditor *>(widget);
}

// ---------------------------------------------------------------- DbTextEdit

DbTextEdit::DbTextEdit(QWidget *parent) : QLineEdit(parent), DbEditor(this)
{
    connect(this, &QLineEdit::textEdited, this, &DbTextEdit::onTextEdited);
    connect(this, &QLineEdit::returnPressed, link(), &FieldLink::editingFinished);
}

DbTextEdit::DbTextEdit(Dataset *dataset, const QString &field, QWidget *parent) : DbTextEdit(parent)
{
    bind(dataset, field);
}

void DbTextEdit::setLimit(int characters)
{
    m_limit = characters;
    fieldBound();
}

void DbTextEdit::fieldBound()
{
    const FieldDef *def = link()->fieldDef();
    const bool textField = def
        && (def->type == FieldType::String || def->type == FieldType::FixedChar || def->type == FieldType::Memo);
    int n = textField && def->size > 0 ? def->size : 32767;
    if (m_limit > 0)
        n = qMin(n, m_limit);
    setMaxLength(n);
}

void DbTextEdit::readField()
{
    const QString text = fieldText(link()->value(), link()->fieldDef());
    if (text != this->text())
        setText(text);
}

void DbTextEdit::onTextEdited(const QString &typed)
{
    QString text = typed;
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
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::onTextChanged);
}

DbMemo::DbMemo(Dataset *dataset, const QString &field, QWidget *parent) : DbMemo(parent)
{
    bind(dataset, field);
}

void DbMemo::setLimit(int characters)
{
    m_limit = characters;
}

int DbMemo::maxLength() const
{
    const FieldDef *def = link()->fieldDef();
    int n = def && def->type != FieldType::Memo && def->size > 0 ? def->size : 0;
    if (m_limit > 0)
        n = n > 0 ? qMin(n, m_limit) : m_limit;
    return n;
}

void DbMemo::readField()
{
    const QString text = fieldText(link()->value(), link()->fieldDef());
    m_accepted = text;
    if (text != toPlainText())
        setPlainText(text);
}

void DbMemo::onTextChanged()
{
    if (link()->isReading())
        return;
    const QString text = toPlainText();
    if (text == m_accepted)
        return;
    const int max = maxLength();
    if (max > 0 && text.size() > max) {
        // Refused as a whole: what was there stays, the cursor where the change began.
        const int pos = qMin(textCursor().position(), m_accepted.size());
        link()->read();
        QTextCursor c = textCursor();
        c.setPosition(qMin(pos, m_accepted.size()));
        setTextCursor(c);
        return;
    }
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
    link()->read();
}

void DbCheckBox::readField()
{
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
    return !isLocked() && QCheckBox::hitButton(pos);
}

void DbCheckBox::keyPressEvent(QKeyEvent *event)
{
    if (isLocked() && event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

// ---------------------------------------------------------------- DbDateEdit

DbDateEdit::DbDateEdit(QWidget *parent) : QDateEdit(parent), DbEditor(this)
{
    setDisplayFormat(QLatin1String(kDisplayDateFormat));
    setCalendarPopup(true);
    // The earliest date stands for "no date" and shows as a blank box.
    setMinimumDate(QDate(1900, 1, 1));
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
    // An empty box opens its calendar on the present month, not on the "no date" marker.
    QCalendarWidget *calendar = calendarWidget();
    connect(calendar, &QCalendarWidget::currentPageChanged, this, [this, calendar](int year, int) {
        if (isEmpty() && year == minimumDate().year()) {
            const QDate today = QDate::currentDate();
            calendar->setCurrentPage(today.year(), today.month());
        }
    });
    connect(this, &QDateEdit::dateChanged, this, &DbDateEdit::onDateChanged);
}

DbDateEdit::DbDateEdit(Dataset *dataset, const QString &field, QWidget *parent) : DbDateEdit(parent)
{
    bind(dataset, field);
}

void DbDateEdit::readField()
{
    const QVariant v = link()->value();
    QDate d;
    if (!v.isNull())
        d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
    if (!d.isValid() || d < minimumDate())
        d = minimumDate();
    if (d != date())
        setDate(d);
}

void DbDateEdit::onDateChanged(const QDate &date)
{
    if (link()->isReading())
        return;
    writeValue(date == minimumDate() ? QDate() : date);
}

void DbDateEdit::writeValue(const QDate &date)
{
    (void)link()->write(date.isValid() ? QVariant(date) : QVariant());
}

void DbDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && !isLocked() && !isReadOnly()) {
        setDate(minimumDate()); // writes the empty value through dateChanged
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DbDateEdit::focusOutEvent(QFocusEvent *event)
{
    QDateEdit::focusOutEvent(event);
    if (leavesEditor(event))
        emit link()->editingFinished();
}

// ---------------------------------------------------------------- DbRadioGroup

DbRadioGroup::DbRadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent), DbEditor(this), m_group(new QButtonGroup(this))
{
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
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_items = items;
    auto *grid = static_cast<QGridLayout *>(layout());
    columns = qMax(1, columns);
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i].caption, this);
        b->setObjectName(objectName() + QStringLiteral("_") + QString::number(i));
        m_group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    applyLocked(isLocked());
    link()->read();
}

QRadioButton *DbRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

int DbRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void DbRadioGroup::readField()
{
    const QString code = link()->value().toString().trimmed();
    int index = -1;
    for (int i = 0; i < m_items.size() && index < 0; ++i)
        if (!code.isEmpty() && m_items[i].code.compare(code, Qt::CaseInsensitive) == 0)
            index = i;
    if (index == itemIndex())
        return;
    if (index >= 0) {
        m_group->button(index)->setChecked(true);
    } else {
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
        b->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
        b->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    }
}

// ---------------------------------------------------------------- DbLookupCombo

DbLookupCombo::DbLookupCombo(QWidget *parent) : QComboBox(parent), DbEditor(this)
{
    setEditable(false);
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
        for (auto signal : {&Dataset::rowInserted, &Dataset::rowRemoved, &Dataset::rowChanged})
            m_listConnections << connect(list, signal, this, &DbLookupCombo::reloadList);
        m_listConnections << connect(list, &Dataset::opened, this, &DbLookupCombo::reloadList)
                          << connect(list, &Dataset::closed, this, &DbLookupCombo::reloadList);
    }
    reloadList();
}

void DbLookupCombo::reloadList()
{
    const bool was = blockSignals(true);
    clear();
    if (m_list && m_list->isOpen()) {
        const int key = m_list->fieldIndex(m_keyField);
        const int shown = m_list->fieldIndex(m_displayField);
        for (int r = 0; r < m_list->recordCount(); ++r)
            addItem(m_list->rowValue(r, shown).toString().trimmed(), m_list->rowValue(r, key));
    }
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
    if (!key.isNull())
        for (int i = 0; i < count() && index < 0; ++i)
            if (sameValue(itemData(i), key))
                index = i;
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
