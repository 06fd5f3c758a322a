/*
 * Builds the report window that every printed document goes through. It gives each print template
 * named data sets over the data module's datasets plus three datasets of its own, loads and caches
 * templates, finds the pictures they name, and lays a template out into pages. The constructor
 * registers the sources under the names the templates use. templ, layoutOptions and resolveImage
 * feed prepare, which checks every picture before it hands back pages. openConnection must run
 * before the referral letter query can be opened, since that query is bound to the window's own
 * connection.
 */
#include "freport.h"

#include "datamodule.h"
#include "dataset.h"
#include "letterhead.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace kiv {

namespace {

const char *const kRefFormFields =
    "DATEOFREFFERAL:string(55), TIMEOFREFFERAL:string(55), HCINAME:string(255), ACCREDITATIONNO:string(55), "
    "ADDRESSOFHCI:string(255), PATIENTNAME:string(55), DOB:string(55), AGE:string(55), DIAGNOSIS:string(8000), "
    "ICD10CODE:string(8000), REASONFORREFFERAL:string(255), DATEOFRECEIPT:string(55), TIMEOFRECEIPT:string(55), "
    "RHCIHCI:string(255), RHCIACCREDITATION:string(55), RHCIADDRESSOFHCI:string(55), "
    "RHCIRECEIVINGPHYSICIAN:string(55), RHCINURSEONDUTY:string(55), ATNDGPHYSICIAN:string(55)";

} // namespace

Tf_Report::Tf_Report(DataModule &dm, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dm(dm), m_db1(std::make_unique<Database>(QStringLiteral("db_1")))
{
    setObjectName(QStringLiteral("f_Report"));
    setWindowTitle(QStringLiteral("Report"));

    // The referral letter query runs on this window's own connection.
    const Dataset &letter = dm.ds(QStringLiteral("brw_refLetter"));
    // The letter query is a new dataset built from the data module's SQL, slot and fields, so it
    // can run on db_1 while the data module's own brw_refLetter stays on its connection.
    m_refLetter = std::make_unique<Dataset>(QStringLiteral("brw_refLetter"), DatasetKind::Browse, letter.sql(),
                                            letter.slot(), letter.fields());
    m_refLetter->setDatabase(m_db1.get());
    // The two print records are in-memory datasets with no SQL; their columns come from the parsed
    // field lists.
    m_refForm = std::make_unique<Dataset>(QStringLiteral("tb_refForm"), DatasetKind::Memory, QStringList(), -1,
                                          parseFields(QLatin1String(kRefFormFields)));
    m_medicine = std::make_unique<Dataset>(QStringLiteral("tb_medicine"), DatasetKind::Memory, QStringList(), -1,
                                           parseFields(QStringLiteral("NOTICE:string(100)")));

    // The report data sets and what each reads.
    addSource(QStringLiteral("db_HCI"), dm.ds(QStringLiteral("brw_HCI")));
    addSource(QStringLiteral("db_Patient"), dm.ds(QStringLiteral("brw_Patient")));
    addSource(QStringLiteral("db_IPD"), dm.ds(QStringLiteral("brw_IpdList")));
    addSource(QStringLiteral("db_HospRec"), dm.ds(QStringLiteral("qry_HospRec")));
    addSource(QStringLiteral("ds_Room"), dm.ds(QStringLiteral("qry_RoomRec")));
    addSource(QStringLiteral("db_RFA1"), dm.ds(QStringLiteral("qry_RFA")));
    addSource(QStringLiteral("db_RFA"), dm.ds(QStringLiteral("tb_RFA")));
    // Both order data sets read one table: the band iterating one moves the other.
    addSource(QStringLiteral("db_DocOrder"), dm.ds(QStringLiteral("tb_DocOrders")));
    // The second name is given the very source object already registered as db_DocOrder, not a new
    // one, so both names share one position.
    m_sources.add(QStringLiteral("db_DocOrderCont"), m_sources.find(QStringLiteral("db_DocOrder")));
    addSource(QStringLiteral("db_Drugs"), dm.ds(QStringLiteral("tb_Meds")));
    addSource(QStringLiteral("frxDBDataset1"), *m_medicine);
    addSource(QStringLiteral("db_DS"), dm.ds(QStringLiteral("qry_DisSum")));
    addSource(QStringLiteral("ds_OB"), dm.ds(QStringLiteral("qry_OB")));
    addSource(QStringLiteral("db_MedAbstract"), dm.ds(QStringLiteral("tb_MedAbs")));
    // Only these three fields of qry_MedAbs are exposed under the name db_MedAbs1.
    addSource(QStringLiteral("db_MedAbs1"), dm.ds(QStringLiteral("qry_MedAbs")),
              {QStringLiteral("ID"), QStringLiteral("IMPRESSION"), QStringLiteral("DATE")});
    addSource(QStringLiteral("db_PCR"), dm.ds(QStringLiteral("qry_PCR")));
    addSource(QStringLiteral("db_CF3"), dm.ds(QStringLiteral("qry_CF3")));
    addSource(QStringLiteral("db_CF31"), dm.ds(QStringLiteral("tb_CF3")));
    addSource(QStringLiteral("db_tb_refForm"), *m_refForm);
    addSource(QStringLiteral("db_refLetter"), *m_refLetter);
    addSource(QStringLiteral("db_Company"), dm.ds(QStringLiteral("brw_CompanyInfo")));
}

Tf_Report::~Tf_Report() = default;

void Tf_Report::addSource(const QString &name, const Dataset &ds, const QStringList &fields)
{
    // The window owns every source through m_ownedSources; m_sources keeps only the raw pointer,
    // which stays valid as long as the window lives.
    m_ownedSources.push_back(std::make_unique<DatasetSource>(ds, fields));
    m_sources.add(name, m_ownedSources.back().get());
}

void Tf_Report::printLetterFrom(const Dataset &record)
{
    addSource(QStringLiteral("db_refLetter"), record);
}

Result Tf_Report::openConnection(const ConnectionSettings &settings)
{
    // The query on db_1 is closed before the connection itself, so no open query is left on a
    // connection that is being closed and reopened.
    m_refLetter->close();
    m_db1->close();
    return m_db1->open(settings);
}

report::Template *Tf_Report::templ(const QString &name, QString *error)
{
    // Templates are cached by name, and a failed load is not stored, so the next call tries the
    // resource again. For example, frp_CF4 is read from :/templates/frp_CF4.json once, and the
    // same object is returned after that.
    auto it = m_templates.find(name);
    if (it != m_templates.end())
        return it->second.get();
    QString why;
    std::unique_ptr<report::Template> t =
        report::Template::load(QStringLiteral(":/templates/%1.json").arg(name), &why);
    if (!t) {
        if (error)
            *error = QStringLiteral("The print template %1 could not be loaded: %2").arg(name, why);
        return nullptr;
    }
    report::Template *raw = t.get();
    m_templates.emplace(name, std::move(t));
    return raw;
}

QString Tf_Report::resolveImage(const QString &name) const
{
    if (name.isEmpty())
        return QString();
    if (!m_formsFolder.isEmpty()) {
        const QDir dir(m_formsFolder);
        // The extensions are tried in this order and the first existing file wins, so
        // forms/letterhead.png is used before forms/letterhead.svg.
        for (const char *ext : {"png", "jpg", "jpeg", "svg"}) {
            const QString path = dir.filePath(name + QLatin1Char('.') + QLatin1String(ext));
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    // The letterhead is tested only after the forms folder, so a hospital's own file overrides the
    // drawing made from its record.
    if (name == QLatin1String("letterhead"))
        return Letterhead::drawing(m_dm);
    const QString own = QStringLiteral(":/forms/%1.svg").arg(name);
    return QFileInfo::exists(own) ? own : QString();
}

report::LayoutOptions Tf_Report::layoutOptions() const
{
    report::LayoutOptions options;
    options.today = QDate::currentDate();
    // The function captures this, so the options must not be used after the window is gone.
    options.resolveImage = [this](const QString &name) { return resolveImage(name); };
    return options;
}

Result Tf_Report::prepare(const QString &templateName, report::Report *out, const QString &sheetNote)
{
    QString error;
    report::Template *t = templ(templateName, &error);
    if (!t)
        return Result::failure(error);
    report::LayoutOptions options = layoutOptions();
    options.sheetNote = sheetNote;
    *out = report::layout(*t, m_sources, options);
    if (out->pages.isEmpty())
        return Result::failure(QStringLiteral("The document %1 has no page to print.").arg(templateName));
    // A picture that cannot be read would print as a bare sheet: that is an error, never paper.
    QSet<QString> checked;
    // Each picture path is checked once, however many pages use it; only background and picture
    // items that have a path are tested.
    for (const report::LaidOutPage &page : out->pages)
        for (const report::Item &item : page.items) {
            if ((item.kind != report::Item::Background && item.kind != report::Item::Picture)
                || item.imagePath.isEmpty() || checked.contains(item.imagePath))
                continue;
            checked.insert(item.imagePath);
            const QString why = report::pictureProblem(item.imagePath);
            // A readable picture is skipped; for an unreadable one, the laid-out report is emptied
            // before failing, so the caller is never left with pages that would print without
            // their picture.
            if (why.isEmpty())
                continue;
            *out = report::Report();
            // A data: path is one of the program's own drawings, so the message names the object
            // instead of a file.
            return Result::failure(
                item.imagePath.startsWith(QLatin1String("data:"))
                    ? QStringLiteral("The program's drawing of the %1 cannot be drawn: %2.").arg(item.objectName, why)
                    : QStringLiteral("The picture %1 cannot be read: %2. Replace it with a readable PNG, JPEG or SVG "
                                     "picture, or remove it to print on the program's own drawing.")
                          .arg(QDir::toNativeSeparators(item.imagePath), why));
        }
    return Result::success();
}

Result Tf_Report::resetMedicine()
{
    m_medicine->close();
    // append runs only if the reopen succeeded; the result is that of the first step that failed.
    Result r = m_medicine->open();
    if (r)
        r = m_medicine->append();
    return r;
}

} // namespace kiv
