// One admission with long entries everywhere (200 orders, a 1,900-character history, a long pain
// site, 30 diagnoses, every companion record and the referral letter), printed as all eight
// documents through the command line's path: nothing is lost but what the cut list names, no two
// words overlap, every word stays on its sheet, and every "page n of N" is true.
#include "companion.h"
#include "datamodule.h"
#include "freport.h"
#include "printing.h"
#include "testdb.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtTest>

#include <set>

using namespace kiv;
using kiv::test::TestDb;

namespace {

// Number of doctor's orders inserted; the course-in-the-ward check later loops over this same
// count.
const int kOrders = 200;

QString orderText(int i)
{
    // The number is zero-padded to three digits, so 7 gives "RX007 CBC, URINALYSIS AND IVF D5LR".
    // Every order text is distinct, so each one can be counted exactly once in the printed text.
    return QStringLiteral("RX%1 CBC, URINALYSIS AND IVF D5LR").arg(i, 3, 10, QLatin1Char('0'));
}

// One word as pdftotext reports it: its bounding box in points and its text.
struct Word {
    QRectF box;
    QString text;
};
// One PDF page: its size in points, its words in reading order, and those words joined by single
// spaces for regex and text searches.
struct Sheet {
    QSizeF size;
    QList<Word> words;
    QString text;
};

// The words of every sheet as pdftotext places them (points).
QList<Sheet> readSheets(const QString &tool, const QString &pdf)
{
    // The "-" argument sends the bounding-box XHTML to standard output. A missing tool, a failed
    // run or a run over the 60-second limit leaves the output empty, so the caller gets no sheets
    // and its isEmpty check fails.
    QProcess p;
    p.start(tool, {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    QList<Sheet> sheets;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        // Only start elements carry the page and word attributes; all other tokens are skipped.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            // Each page element opens a new sheet, and the words that follow belong to it.
            sheets.append(Sheet{QSizeF(a.value(QLatin1String("width")).toDouble(), a.value(QLatin1String("height")).toDouble()), {}, {}});
        } else if (xml.name() == QLatin1String("word") && !sheets.isEmpty()) {
            // The box runs from (xMin, yMin) to (xMax, yMax), with y growing downward as on the
            // sheet. A word seen before any page is dropped by the guard above.
            const QRectF box(QPointF(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble()),
                             QPointF(a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble()));
            // readElementText consumes the word element up to its end tag, so the loop resumes
            // after it.
            const QString text = xml.readElementText();
            sheets.last().words.append({box, text});
            // The trailing space keeps neighbouring words apart for the \b boundaries in "page n
            // of N" and for simplified() when orders are counted.
            sheets.last().text += text + QLatin1Char(' ');
        }
    }
    return sheets;
}

} // namespace

// The fixture is built once in initTestCase, and every data row of allEightDocuments prints from
// the same admission.
class TestLongEntries : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Report object whose own database connection the referral letter reads through; both PDF
    // writing and layout receive it.
    std::unique_ptr<Tf_Report> rep;
    // Every PDF is written here and is removed along with the directory when the test object is
    // destroyed.
    QTemporaryDir dir;
    QString pdftotext;
    // Id of the single admission that every row prints.
    qint64 adm = 0;

private slots:
    void initTestCase()
    {
        // A missing pdftotext is a failure when the CI variable is set and a skip everywhere else.
        // In both cases the rest of setup never runs.
        pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("pdftotext (poppler-utils) is missing");
            QSKIP("pdftotext (poppler-utils) is not installed");
        }
        t = std::make_unique<TestDb>();
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "SAN ISIDRO GENERAL HOSPITAL"}, {"PHICACCREDITATIONNO", "H12345678"},
                                      {"CITY", "SAN ISIDRO"}, {"PROVINCE", "NUEVA ECIJA"}, {"ZIPCODE", "3106"}});
        adm = t->insert("HIS_HOSPITALRECORD",
                        {{"LASTNAME", "DELA CRUZ-VILLAFUERTE"}, {"FIRSTNAME", "MARIA CONCEPCION"}, {"MIDDLENAME", "SANTOS"},
                         {"SEX", "F"}, {"ADMISSIONTYPE", "I"}, {"CANCELLED", "N"}, {"AGE", "29"}, {"CASENO", "C-26-00042"},
                         {"CHIEFCOMPLAINT", "ABDOMINAL PAIN, VOMITING AND FEVER"}, {"ATNDGPHYSNAME", "DR. ROSA M. LIM"},
                         {"ADMITINGDIAGNOSIS", "ACUTE CALCULOUS CHOLECYSTITIS"}, {"PRINCIPALDIAGNOSIS", "CHOLECYSTITIS"},
                         {"DATETIMEADMITTED", QDateTime(QDate(2026, 11, 3), QTime(8, 30))},
                         {"DATETIMEDISCHARGED", QDateTime(QDate(2026, 11, 12), QTime(10, 0))}});
        // The sentence is repeated until the text reaches at least 1,900 characters and is then
        // truncated to exactly 1,900, so it ends partway through a sentence.
        QString history;
        while (history.size() < 1900)
            history += QStringLiteral("COLICKY PAIN AT THE RIGHT UPPER QUADRANT RADIATING TO THE BACK WITH NAUSEA. ");
        history.truncate(1900);
        // The pain site is the long entry that the CF4 row expects to be cut, as memoPainSite.
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", adm}, {"CF4POSTED", "Y"}, {"KIVNAME", "JOSE M. SANTOS, MD"},
                                  {"HISTORYOFPRESENTILLNESS", history}, {"PAIN", "Y"},
                                  {"PAIN_SITE", "RIGHT UPPER QUADRANT AND EPIGASTRIC AREA"},
                                  {"PERTINENTMEDHISTORY", "HYPERTENSIVE\tON LOSARTAN"}});
        QList<companion::Order> orders;
        for (int i = 1; i <= kOrders; ++i) {
            // The date moves forward one day every 25 orders. Orders 1–24 fall on 3 November, and
            // order 200 falls on 3 + 200/25 = 11 November, one day before discharge.
            const QDateTime at(QDate(2026, 11, 3 + i / 25), QTime(8, 0));
            t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", adm}, {"DATEORDERED", at}, {"DOCTORSORDER", orderText(i)},
                                           {"VALIDATE", "Y"}, {"CANCELLED", "N"}});
            // The same date and text pairs are kept in memory so the stored course in the ward is
            // built from exactly the orders in the table.
            orders.append({at, orderText(i)});
        }
        // This text is stored in both the discharge summary and the referral letter, the two
        // places whose rows set everyOrder.
        const QString course = companion::courseInTheWardText(orders);
        t->insert("HIS_PHICDRUGS", {{"HOSPID", adm}, {"GENERIC", "CEFUROXIME"}, {"QTY", 12}, {"COST", 180},
                                    {"DOSSAGE", "750 MG"}, {"FREQNAME", "Q8H"}, {"ROUTENAME", "IV"}, {"CANCELLED", "N"}});
        t->insert("HIS_PHICDISCHARGESUMMARY", {{"HOSPRECID", adm}, {"BRIEFCLINICALHISTORY", history},
                                              {"PERTINENTLABFINDINGS", "CBC: WBC 14.2; ULTRASOUND: GALLSTONES"},
                                              {"COURSEINTHEWARD", course}, {"DISPOSITION", "IMPROVED"}});
        // The OB history gets only the first 500 characters of the history.
        t->insert("HIS_PHICOB", {{"HOSPRECID", adm}, {"LMP", "02/01/2026"}, {"GRAVIDA", "2"}, {"PARAGRAVIDA", "1"},
                                 {"BP", "110/70"}, {"HISTORYOFPRESENTILLNESS", history.left(500)}});
        t->insert("HIS_PHICMEDABSTRACT", {{"HOSPRECID", adm}, {"BRIEFHISTORY", history}, {"RECOMMENDATION", "FOLLOW UP"}});
        t->insert("HIS_PHICPCR", {{"HOSPRECID", double(adm)}, {"FAMHISTORY", "HYPERTENSION (MOTHER)"},
                                  {"PAINASSESS", "PAIN SCORE 6/10 AT THE RIGHT UPPER QUADRANT"}, {"NOI", history}});
        t->insert("HIS_PHICCF3", {{"HOSPRECID", adm}, {"DEVORIENTATION", "N"}});
        t->insert("HIS_REFFERALFORM", {{"HOSPRECID", adm}, {"PIPATIENTNAME", "DELA CRUZ-VILLAFUERTE, MARIA CONCEPCION SANTOS"},
                                       {"PIREFERRALREASON", "NO AVAILABLE SURGEON"}});
        // Thirty diagnoses, K1.0 to K30.0, are what the referral form's DIAGNOSIS object is
        // expected to cut.
        for (int i = 1; i <= 30; ++i)
            t->insert("HIS_ICDRECORD", {{"HOSPITALRECORDID", double(adm)}, {"CODE", QStringLiteral("K%1.0").arg(i)},
                                        {"DESCRIPTION", QStringLiteral("DIAGNOSIS NUMBER %1").arg(i)}, {"CANCELLED", "N"}});
        t->insert("HIS_REFFERALLETTER", {{"HOSPRECID", adm}, {"PATIENTNAME", "DELA CRUZ-VILLAFUERTE, MARIA CONCEPCION"},
                                         {"HISTORYOFPRESENTILLNESS", history}, {"COURSEINTHEWARD", course},
                                         {"MEDICATIONGIVEN", "CEFUROXIME 750 MG IV Q8H"}, {"FINALDIAGNOSIS", "CHOLECYSTITIS"},
                                         {"PLANS", "CHOLECYSTECTOMY"}, {"REASONFORREFFERAL", "NO AVAILABLE SURGEON"},
                                         {"REFFEREDBY", "DR. ROSA M. LIM"}});
        rep = std::make_unique<Tf_Report>(t->dm());
        QVERIFY(rep->openConnection(t->settings())); // the referral letter reads on the report's own connection
    }

    void cleanupTestCase()
    {
        // rep goes before t because rep was built from t's data module.
        rep.reset();
        t.reset();
    }

    void allEightDocuments_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("everyOrder"); // the course in the ward prints whole
        QTest::addColumn<QStringList>("cut");  // the entries that must be cut, by object, and no others
        // Only the CF4, the discharge summary and the referral letter must print every order. Each
        // cut list names the single object allowed to be cut, or none at all.
        QTest::newRow("CF4") << "cf4" << true << QStringList{"memoPainSite"};
        QTest::newRow("discharge summary") << "ds" << true << QStringList{"memoBriefHistory"};
        QTest::newRow("medical abstract") << "medabs" << false << QStringList{};
        QTest::newRow("clinical record") << "pcr" << false << QStringList{"memoPAINSITE"};
        QTest::newRow("OB history") << "ob" << false << QStringList{};
        QTest::newRow("CF3") << "cf3" << false << QStringList{"memoCourse"};
        QTest::newRow("referral form") << "refform" << false << QStringList{"DIAGNOSIS"};
        QTest::newRow("referral letter") << "refletter" << true << QStringList{};
    }
    void allEightDocuments()
    {
        QFETCH(QString, document);
        QFETCH(bool, everyOrder);
        QFETCH(QStringList, cut);
        // A key with no document gives null, which fails the row before anything is written.
        const PrintDocument *doc = printDocumentByKey(document);
        QVERIFY(doc);
        const QString pdf = dir.filePath(document + QStringLiteral(".pdf"));
        QStringList cuts;
        // This is the command line's path. It writes the PDF and fills cuts with whatever it
        // reports as cut.
        const Result r = writeDocumentPdf(t->dm(), *rep, doc->number, adm, pdf, &cuts);
        QVERIFY2(r, qPrintable(r.message()));

        // what is cut is told, and it is what the table says
        report::Report laidOut;
        // The admission is loaded again and the same document is laid out into a report so its
        // cuts can be read by object name.
        QVERIFY(loadAdmissionForPrint(t->dm(), adm));
        QVERIFY(DocumentPrinter(t->dm(), *rep).prepare(doc->number, adm, &laidOut));
        // The set sorts and merges the object names. Several cuts in one memo therefore count
        // once, and the joined string compares with the table's list regardless of order.
        std::set<QString> cutObjects;
        for (const report::Cut &c : laidOut.cuts)
            cutObjects.insert(c.object);
        QCOMPARE(QStringList(cutObjects.begin(), cutObjects.end()).join(QLatin1Char(',')), cut.join(QLatin1Char(',')));
        // The PDF path must report at least as many cuts as the layout records.
        QCOMPARE(cuts.size() >= int(laidOut.cuts.size()), true);

        const QList<Sheet> sheets = readSheets(pdftotext, pdf);
        QVERIFY(!sheets.isEmpty());
        QString all;
        static const QRegularExpression pageOf(QStringLiteral("\\bpage\\s+(\\d+)\\s+of\\s+(\\d+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Sheet index s is page s + 1. So on a three-sheet PDF, the second sheet may only say
        // "page 2 of 3".
        for (int s = 0; s < sheets.size(); ++s) {
            const Sheet &sheet = sheets[s];
            all += sheet.text;
            // every "page n of N" is true
            for (auto m = pageOf.globalMatch(sheet.text); m.hasNext();) {
                const auto match = m.next();
                QCOMPARE(match.captured(1).toInt(), s + 1);
                QCOMPARE(match.captured(2).toInt(), int(sheets.size()));
            }
            for (int i = 0; i < sheet.words.size(); ++i) {
                const Word &a = sheet.words[i];
                // A word may stray up to 0.5 point past any edge of its sheet.
                QVERIFY2(a.box.left() >= -0.5 && a.box.top() >= -0.5 && a.box.right() <= sheet.size.width() + 0.5 &&
                             a.box.bottom() <= sheet.size.height() + 0.5,
                         qPrintable(QStringLiteral("sheet %1: \"%2\" is off the sheet").arg(s + 1).arg(a.text)));
                // Each pair of words on a sheet is compared once.
                for (int j = i + 1; j < sheet.words.size(); ++j) {
                    const Word &b = sheet.words[j];
                    // word boxes span the font's ascent and descent: lines may touch, not words
                    const QRectF both = a.box & b.box;
                    // Two words overlap only if their boxes share more than 0.5 point of width and
                    // more than 30% of the shorter box's height. Two 10-point boxes on adjacent
                    // lines that share 2 points vertically stay under the 3-point limit and pass.
                    const bool overlap = both.width() > 0.5 &&
                                         both.height() > 0.3 * qMin(a.box.height(), b.box.height());
                    QVERIFY2(!overlap, qPrintable(QStringLiteral("sheet %1: \"%2\" overlaps \"%3\"")
                                                      .arg(s + 1).arg(a.text, b.text)));
                }
            }
        }
        if (everyOrder) {
            // simplified() turns line breaks and repeated spaces into single spaces, so an order
            // split across lines or sheets still matches. A count of exactly one means no order
            // was lost or printed twice.
            const QString text = all.simplified();
            for (int i = 1; i <= kOrders; ++i)
                QVERIFY2(text.count(orderText(i)) == 1, qPrintable(QStringLiteral("%1: %2 times")
                                                                   .arg(orderText(i)).arg(text.count(orderText(i)))));
        }
    }
};

QTEST_MAIN(TestLongEntries)
#include "tst_longentries.moc"
