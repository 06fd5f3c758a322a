#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kiv {

// "Update Logs": the version service's notes on bug fixes and what is new, and the "UPDATE"
// button that starts the update. Fixed size; the caller sets the height (420 shows both
// sections, 245 only the first), the first heading and the texts, then shows it modally.
class Tf_ChangeLogs : public QDialog {
    Q_OBJECT
public:
    static constexpr int fullHeight = 420;
    static constexpr int smallHeight = 245;
    static constexpr int fixedWidth = 520;

    explicit Tf_ChangeLogs(QWidget *parent = nullptr);

    // The version service's date shown in the date line (the main window's exactDate).
    std::function<QDateTime()> exactDate;
    // The "UPDATE" button: the update step; true when the program is ending (the window closes).
    std::function<bool()> onUpdate;

    // Fixes the window's height (the second section shows only at the full height).
    void setHeight(int height);
    // "Bug Fixes" / "What's New" over the first text area.
    void setFirstHeading(const QString &text);
    void setTexts(const QString &first, const QString &second);

    // The date line's text for a date: "mmmm dd, yyyy hh:nn AM/PM".
    static QString dateLineText(const QDateTime &date);

    QLabel *cxLabel1;       // "KIV CF4 Template V1.02"
    QLabel *cxLabel2;       // the date line
    QLabel *cxLabel3;       // the first heading
    QPlainTextEdit *cxMemo1;
    QWidget *secondSection; // icon, "What's New", cxMemo2
    QPlainTextEdit *cxMemo2;
    QPushButton *cxButton1; // "UPDATE"

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSections();
};

} // namespace kiv
