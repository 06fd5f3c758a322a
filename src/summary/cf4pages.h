#pragma once

// The widgets of the first four pages of the clinical summary window: "Reason for Admission",
// "Pertinent Signs and Symptoms / ROS", "Physical Examination A" and "Physical Examination B".
// The boxes are built by walking the checklist tables; the other editors of the pages come from
// one table of editors. Every editor is bound to its column of qry_RFA (the chief complaint to
// qry_HospRec) and carries its control name as objectName.

#include "checklists.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVector>

class QWidget;

namespace kiv {

class DataModule;
class DbEditor;
class Prompter;

class Cf4Pages : public QObject {
    Q_OBJECT
public:
    static constexpr int PageCount = 4;

    // Builds the four pages (owned by this object until a parent takes them, for example the
    // window's page control). `prompter` carries the warnings of the editors' key filters.
    Cf4Pages(DataModule &dm, Prompter &prompter, QObject *parent = nullptr);
    ~Cf4Pages() override;

    // The tab caption of page 0..3.
    static QString caption(int page);
    // The page widget (a scroll area named "cf4Page0".."cf4Page3").
    QWidget *page(int index) const;

    // The editor bound to a column (CHIEFCOMPLAINT is the hospital record's), or null.
    QWidget *editor(const QString &field) const;
    DbEditor *dbEditorFor(const QString &field) const;
    // A control of the pages by its control name (objectName), or null.
    QWidget *control(const QString &name) const;
    // The data-bound editors of one page, in the order they were built.
    QList<QWidget *> editors(int page) const;

    Checklists &checklists() { return m_checklists; }
    // The checklist re-application on entering page 2 or 3.
    void enterExamPage(int page) { m_checklists.enterExamPage(page); }

signals:
    // A page state is due: 0 page 0 state (leaving the chief complaint, the history of present
    // illness or an OB editor, a change of "NOT APPLICABLE", every past-medical-history
    // composition), 1 page 1 state (a change of "Pain" or "Others", leaving their texts), 2 the
    // vital-sign flags of page 2 (leaving a vital-sign editor).
    void pageStateRequested(int page);
    // The user chose a BP status (after the choice was written to BPSTATUS).
    void bpStatusClicked();

private:
    struct EditorSpec;
    static const QVector<EditorSpec> &editorTable();
    static const EditorSpec &spec(const char *name);

    QWidget *build(const EditorSpec &spec, QWidget *parent);
    QWidget *build(const char *name, QWidget *parent);
    QWidget *checkBox(int page, const char *column, const char *caption, QWidget *parent);
    void registerEditor(int page, QWidget *editor, const QString &field);
    QWidget *newPage(int index);

    QWidget *buildReasonPage();
    QWidget *buildSymptomsPage();
    QWidget *buildExamPage(int page);
    QWidget *examGroup(int page, int system, QWidget *parent);
    void wire();

    DataModule &m_dm;
    Prompter &m_prompter;
    Checklists m_checklists;
    QVector<QPointer<QWidget>> m_pages;
    QVector<QList<QWidget *>> m_pageEditors;
    QHash<QString, QWidget *> m_byField;
    QHash<QString, QWidget *> m_byName;
};

} // namespace kiv
