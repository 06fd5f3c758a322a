#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>
#include <functional>

class QPushButton;
class QWidget;

namespace kiv {

class CompanionDocuments;
class DataModule;
class Prompter;

// Pages 6 to 10 of the clinical summary window: the discharge summary, the OB history and
// physical examination, the medical abstract and the two pages of the patient's clinical record.
// Every editor is bound to its record's column and carries the column's control name. The "Copy
// Info from CF4" buttons ask before they overwrite and run the document's store step either way.
class CompanionPages : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstPage = 6;
    static constexpr int LastPage = 10;

    CompanionPages(DataModule &dm, Prompter &prompter, CompanionDocuments &documents, QObject *parent = nullptr);
    ~CompanionPages() override;

    // The page widget for a page index from 6 to 10 (the window takes ownership when it shows it).
    QWidget *page(int index) const;

    // Whether the pages may not change now (a read-only opening); asked each time a page is shown
    // and whenever the CF4 record changes. A posted CF4 leaves the documents editable.
    std::function<bool()> isLocked;
    // Whether the CF4 itself may not change (posted): the hospital record's editors shown on these
    // pages (the chief complaint) belong to it and are locked with it.
    std::function<bool()> isSummaryLocked;
    // Locks or unlocks every editor and copy button of the pages now.
    void setLocked(bool locked);
    bool locked() const { return m_locked; }
    void refreshLocks();

    // The copy buttons' questions.
    static QString copyQuestion(int page);

    // The copy buttons' handlers.
    void cxButton6Click();
    void cxButton11Click();
    void cxButton5Click();
    void cxButton9Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildDischargeSummary();
    QWidget *buildObHistory();
    QWidget *buildMedicalAbstract();
    QWidget *buildClinicalRecord1();
    QWidget *buildClinicalRecord2();
    QWidget *memo(const char *dataset, const char *field, QWidget *parent, bool upper);
    QWidget *edit(const char *dataset, const char *field, QWidget *parent, bool upper);
    QPushButton *copyButton(const char *name, QWidget *parent);
    void copy(int page);

    DataModule &m_dm;
    Prompter &m_prompter;
    CompanionDocuments &m_documents;
    QVector<QPointer<QWidget>> m_pages;
    QList<QPointer<QWidget>> m_editors;
    QList<QPointer<QPushButton>> m_buttons;
    bool m_locked = false;
};

} // namespace kiv
