#pragma once

// Data-bound editors: each shows one field of the current row of a Dataset and writes the user's
// edits back with Dataset::setValue. They follow the dataset as it opens, closes, moves and
// changes; a write of their own does not come back to them (the cursor stays where it is).
//
// Every editor carries a FieldLink (link()) with two signals that windows connect to without
// knowing the editor's kind: edited() after a user edit was written, editingFinished() when the
// user leaves the editor. An editor can be locked (shown, not editable) and flagged (a red border,
// for required fields left empty).

#include "dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

class QButtonGroup;
class QCalendarWidget;
class QToolButton;
class QRadioButton;

namespace kiv {

// The binding of one editor to one field: reacts to the dataset's signals by calling the editor's
// read function, and writes values without being called back.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QWidget *editor, std::function<void()> read);

    void bind(Dataset *dataset, const QString &field);
    Dataset *dataset() const { return m_ds; }
    const QString &field() const { return m_field; }
    // The field's definition (null when unbound or unknown).
    const FieldDef *fieldDef() const;
    // True when the dataset is open, on a row and has the field.
    bool hasValue() const;
    // The field's value on the current row; null when there is none.
    QVariant value() const;
    // Writes a user edit: the editor itself is not re-read; edited() follows a successful write.
    Result write(const QVariant &value);
    // Re-reads the field into the editor.
    void read();
    bool isReading() const { return m_reading; }

signals:
    void edited();
    void editingFinished();

private:
    void onRowChanged(int row);

    QWidget *m_editor;
    std::function<void()> m_read;
    QPointer<Dataset> m_ds;
    QString m_field;
    QList<QMetaObject::Connection> m_connections;
    bool m_writing = false;
    bool m_reading = false;
};

// What all data-bound editors share.
class DbEditor {
public:
    virtual ~DbEditor() = default;

    FieldLink *link() const { return m_link; }
    Dataset *dataset() const { return m_link->dataset(); }
    const QString &fieldName() const { return m_link->field(); }
    QWidget *widget() const { return m_widget; }

    // Binds the editor to a field and reads it.
    void bind(Dataset *dataset, const QString &field);

    // A locked editor shows its value but refuses edits (read-only).
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }

    // A flagged editor draws a red border (required and empty).
    void setFlagged(bool flagged);
    bool isFlagged() const { return m_flagged; }

protected:
    explicit DbEditor(QWidget *self);
    // Shows the field's current value.
    virtual void readField() = 0;
    virtual void applyLocked(bool locked) = 0;
    // Called after binding, for editors that take properties from the field (widths).
    virtual void fieldBound() {}

private:
    QWidget *m_widget;
    FieldLink *m_link;
    QWidget *m_flagFrame = nullptr;
    bool m_locked = false;
    bool m_flagged = false;
};

// The background of a locked editor (its text stays as dark as an editable one's).
QColor lockedBackground();

// The data-bound editor behind a widget, or null.
DbEditor *dbEditor(QWidget *widget);

// One-line text. Its maximum length is the field's width unless setLimit() gives a smaller one;
// upper case turns what is typed into capitals. An emptied text writes no value (null).
class DbTextEdit : public QLineEdit, public DbEditor {
    Q_OBJECT
public:
    explicit DbTextEdit(QWidget *parent = nullptr);
    DbTextEdit(Dataset *dataset, const QString &field, QWidget *parent = nullptr);

    void setUpperCase(bool upper) { m_upper = upper; }
    bool upperCase() const { return m_upper; }
    // An explicit limit (0: the field's width).
    void setLimit(int characters);
    int limit() const { return m_limit; }

protected:
    void readField() override;
    void applyLocked(bool locked) override { setReadOnly(locked); }
    void fieldBound() override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onTextEdited(const QString &text);
    bool m_upper = false;
    int m_limit = 0;
};

// Multi-line text, written on every change. A field width (or setLimit()) refuses input that
// would make the text longer.
class DbMemo : public QPlainTextEdit, public DbEditor {
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);
    DbMemo(Dataset *dataset, const QString &field, QWidget *parent = nullptr);

    void setLimit(int characters);
    int maxLength() const;

protected:
    void readField() override;
    void applyLocked(bool locked) override { setReadOnly(locked); }
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onTextChanged();
    int m_limit = 0;
    QString m_accepted; // the text last accepted, restored when a change is refused
};

// A check box over a flag column: checked writes the checked value ('Y'), unchecked the
// unchecked value ('N'); any other stored value (empty included) shows unchecked.
class DbCheckBox : public QCheckBox, public DbEditor {
    Q_OBJECT
public:
    explicit DbCheckBox(const QString &caption = QString(), QWidget *parent = nullptr);
    DbCheckBox(const QString &caption, Dataset *dataset, const QString &field, QWidget *parent = nullptr);

    void setValues(const QString &checkedValue, const QString &uncheckedValue);
    const QString &checkedValue() const { return m_checked; }
    const QString &uncheckedValue() const { return m_unchecked; }

protected:
    void readField() override;
    void applyLocked(bool) override {}
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onClicked(bool checked);
    QString m_checked = QStringLiteral("Y");
    QString m_unchecked = QStringLiteral("N");
};

// A date (or the date part of a date-time field) that can be empty: the one date editor of the
// program, bound to a field or (unbound) holding a date of its own. The date is typed as month/day/year (03/05/2026, 3/5/2026, 3-5-2026, 03052026; a
// two-digit year when the editor is left) or picked from its calendar, and shown back in the
// program's date format. A complete date is written as it is typed; typing into a shown date
// replaces it whole. Text that is not a date is never written: when the editor is left or Enter is
// pressed it shows as invalid (a red frame, a tool tip saying how to type a date) and the stored
// date stays until the text is corrected or cleared. An emptied box, or Delete on a shown date,
// writes no value (null). The calendar of an empty editor opens on the month of the date set
// with setCalendarStart() on the editor or a window around it (the admission's), else today's.
class DbDateEdit : public QLineEdit, public DbEditor {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget *parent = nullptr);
    DbDateEdit(Dataset *dataset, const QString &field, QWidget *parent = nullptr);

    // The stored date shown (invalid when empty).
    QDate value() const { return m_date; }
    QDate date() const { return m_date; }
    bool isEmpty() const { return !m_date.isValid(); }
    // Shows and writes a date, as picking it from the calendar does (invalid: empty).
    void setDate(const QDate &date);
    // True while the box holds text that is not a date (shown with a red frame).
    bool hasInvalidText() const { return m_invalid; }
    // A date that may not be empty (a search period): an emptied box is invalid text, and Delete
    // does not clear it.
    void setAllowEmpty(bool allow) { m_allowEmpty = allow; }
    bool allowEmpty() const { return m_allowEmpty; }

    // With the calendar button (the default) or without, for narrow columns.
    void setCalendarPopup(bool enable);
    bool calendarPopup() const;
    void showCalendar();
    // The editor's calendar (made on first use).
    QCalendarWidget *calendarWidget();

    // The month an empty editor's calendar opens on, for the editors in `widget` and its children.
    static void setCalendarStart(QWidget *widget, const QDate &date);
    QDate calendarStart() const;

    // Wide enough for a date and the calendar button.
    QSize sizeHint() const override;

signals:
    // The date shown changed (typed, picked, set or read); invalid when emptied.
    void dateChanged(const QDate &date);

protected:
    void readField() override;
    void applyLocked(bool locked) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onTextEdited(const QString &text);
    // Reads the text when the editor is left or Enter is pressed: writes a date, or marks it invalid.
    void finishTyping();
    void startTyping();
    void showDate(const QDate &date);
    void writeDate(const QDate &date);
    void setInvalid(bool invalid);
    void changeDate(const QDate &date);
    void placeCalendarButton();

    QDate m_date;              // the stored date shown
    bool m_allowEmpty = true;
    bool m_pending = false;    // the text is being typed and is not (yet) a stored date
    bool m_invalid = false;
    int m_typedRow = -1;       // the row the pending text was typed on
    bool m_typing = false;     // keys typed since the editor was entered or last finished
    QDate m_beforeTyping;      // the date stored when the typing began
    QString m_plainToolTip;
    QToolButton *m_calendarButton = nullptr;
    bool m_calendarShown = true;
    QWidget *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QWidget *m_invalidFrame = nullptr;
};

// A titled group of radio buttons, each writing its own code; a stored value that is no item's
// code checks none.
class DbRadioGroup : public QGroupBox, public DbEditor {
    Q_OBJECT
public:
    struct Item {
        QString caption;
        QString code;
    };

    explicit DbRadioGroup(const QString &title = QString(), QWidget *parent = nullptr);
    DbRadioGroup(const QString &title, Dataset *dataset, const QString &field, QWidget *parent = nullptr);

    // Replaces the items; the buttons are laid out in `columns` columns.
    void setItems(const QList<Item> &items, int columns = 1);
    const QList<Item> &items() const { return m_items; }
    QRadioButton *button(int index) const;
    // The index of the checked item, -1 for none.
    int itemIndex() const;

protected:
    void readField() override;
    void applyLocked(bool locked) override;

private:
    void onButtonClicked(int index);
    QList<Item> m_items;
    QButtonGroup *m_group;
};

// A drop-down list of another dataset's rows: shows the display field, writes the key field's
// value into the bound field. closedUp() follows the closing of the list.
class DbLookupCombo : public QComboBox, public DbEditor {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget *parent = nullptr);

    void setListSource(Dataset *list, const QString &keyField, const QString &displayField);
    Dataset *listSource() const { return m_list; }
    // The key of the item shown (null for none).
    QVariant currentKey() const;
    void showPopup() override;
    void hidePopup() override;

signals:
    void closedUp();

protected:
    void readField() override;
    void applyLocked(bool) override {}
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void reloadList();
    void onActivated(int index);

    QPointer<Dataset> m_list;
    QString m_keyField;
    QString m_displayField;
    QList<QMetaObject::Connection> m_listConnections;
    bool m_popupShown = false;
};

} // namespace kiv
