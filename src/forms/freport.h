#pragma once

#include "database.h"
#include "datasetsource.h"
#include "report.h"
#include "result.h"

#include <QHash>
#include <QWidget>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace kiv {

class DataModule;
class Dataset;

// The report window: a window of its own that is never shown, it owns every print template and the report data sets
// through which the templates read the data module's datasets, its own connection `db_1` with the
// referral letter query `brw_refLetter`, and the print records `tb_refForm` and `tb_medicine`.
//
// Pictures that templates name (form backgrounds, the letterhead) come from the program's own
// drawings unless the hospital has put its own picture into the `forms` folder beside config.txt:
// `forms/NAME.png` (or .jpg, .svg) replaces the drawing called NAME, e.g. forms/cf4-page1.png for
// the first page of the CF4 and forms/letterhead.png for the letterhead.
class Tf_Report : public QWidget {
    Q_OBJECT
public:
    explicit Tf_Report(DataModule &dm, QWidget *parent = nullptr);
    ~Tf_Report() override;

    // Opens `db_1` with the same parameters as the data module's connection.
    Result openConnection(const ConnectionSettings &settings);
    Database &db_1() { return *m_db1; }

    // The folder whose pictures replace the program's drawings (normally `forms` beside config.txt).
    void setFormsFolder(const QString &folder) { m_formsFolder = folder; }
    const QString &formsFolder() const { return m_formsFolder; }

    // The template of that name (frp_CF4, ...), loaded from the program's resources on first use;
    // null with the reason in `error` when it cannot be loaded.
    report::Template *templ(const QString &name, QString *error = nullptr);

    // The report data sets (db_HCI, db_Patient, ...), each over its source dataset.
    const report::DataSources &sources() const { return m_sources; }
    // Where template picture names are looked up, today's date.
    report::LayoutOptions layoutOptions() const;
    // Path of the picture a template names: the hospital's own file in the forms folder, else
    // the program's drawing (the letterhead: a data: address made in memory); empty when there is
    // neither.
    QString resolveImage(const QString &name) const;

    // Lays a template out over the current rows of its data sets; `sheetNote` (when set) stands at
    // the foot of every sheet. A picture it draws that cannot be read (an empty, cut-short or
    // foreign file in the forms folder) fails, naming the file and why.
    Result prepare(const QString &templateName, report::Report *out, const QString &sheetNote = {});

    Dataset &brw_refLetter() { return *m_refLetter; }
    // The referral letter prints from `record` (a letter composed but not stored) instead of the
    // stored letter of brw_refLetter.
    void printLetterFrom(const Dataset &record);
    Dataset &tb_refForm() { return *m_refForm; }
    Dataset &tb_medicine() { return *m_medicine; }
    // Empties tb_medicine and gives it one row in edit mode (as the clinical summary window does
    // each time it is shown).
    Result resetMedicine();

private:
    void addSource(const QString &name, const Dataset &ds, const QStringList &fields = {});

    DataModule &m_dm;
    std::unique_ptr<Database> m_db1;
    std::unique_ptr<Dataset> m_refLetter;
    std::unique_ptr<Dataset> m_refForm;
    std::unique_ptr<Dataset> m_medicine;
    std::vector<std::unique_ptr<DatasetSource>> m_ownedSources;
    report::DataSources m_sources;
    std::map<QString, std::unique_ptr<report::Template>> m_templates;
    QString m_formsFolder;
};

} // namespace kiv
