// Printing the CF4: preparing, laying out and writing the PDF of an admission with 40 orders and 300
// medicines, beside a floor measured in the same run: a bare QPdfWriter loop that paints the same
// strings at the same positions with no engine. The goal is at most 1.5 times the floor.
// Then the batch export of 200 posted admissions of the large demo database, per document.
#include "benchsupport.h"

#include "freport.h"
#include "printing.h"
#include "report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kiv;

namespace {

// Owned by the QTemporaryDir on main's stack, so it stays valid while the benchmarks run; every
// PDF the benchmarks write goes into it, and each benchmark overwrites its own file name on each
// iteration.
QTemporaryDir *g_dir = nullptr;
DataModule *g_small = nullptr;
Tf_Report *g_report = nullptr;
qint64 g_admission = 0;
// BM_PrintCf4 writes this on each successful iteration, and BM_WritePdf and BM_FloorPdf read it,
// so they measure a real layout only when BM_PrintCf4 runs before them, as the registration order
// below arranges.
report::Report g_laidOut; // the last layout, for the floor

// Binds positionally in list order, prints the driver's error text on failure and returns false;
// callers chain it with ok && so the first failed insert stops the rest.
bool exec(Database &db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q(db.handle());
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(Database::errorText(q.lastError())));
        return false;
    }
    return true;
}

// One discharged admission with a posted summary, 40 validated orders and 300 medicines.
bool buildSmallDatabase(Database &db)
{
    if (!db.createSchema())
        return false;
    // All inserts share one transaction and are committed together at the end.
    Transaction tx(db);
    bool ok = exec(db, QStringLiteral("INSERT INTO SYS_COMPANYLIST (ID, NAME, PHICACCREDITATIONNO, CITY, PROVINCE, "
                                      "ZIPCODE) VALUES (1, 'BENCH GENERAL HOSPITAL', 'H00000001', 'QUEZON CITY', "
                                      "'METRO MANILA', '1100')"));
    ok = ok && exec(db, QStringLiteral("INSERT INTO HIS_HOSPITALRECORD (ID, LASTNAME, FIRSTNAME, MIDDLENAME, SEX, AGE, "
                                       "ADMISSIONTYPE, CANCELLED, ADMITINGDIAGNOSIS, PRINCIPALDIAGNOSIS, "
                                       "DATETIMEADMITTED, DATETIMEDISCHARGED, ATNDGPHYSNAME) VALUES (1, 'DELA CRUZ', "
                                       "'JUAN', 'SANTOS', 'M', '54', 'I', 'N', 'PNEUMONIA', 'PNEUMONIA, MODERATE RISK', "
                                       "?, ?, 'JOSE M. SANTOS, MD')"),
                    {QDateTime(QDate(2026, 11, 2), QTime(9, 0)), QDateTime(QDate(2026, 11, 9), QTime(14, 0))});
    ok = ok && exec(db, QStringLiteral("INSERT INTO HIS_PHICCF4 (HOSPITALRECORDID, CF4POSTED, FEVER, COUGH, CHESTRALES, "
                                       "HISTORYOFPRESENTILLNESS, CHESOTHERS) VALUES (1, 'Y', 'Y', 'Y', 'Y', "
                                       "'COUGH AND FEVER OF FIVE DAYS', 'CRACKLES AT THE RIGHT BASE')"));
    // Orders are 4 hours apart from 09:30 on the admission day: order 40 (i = 39) is at 09:30 plus
    // 156 hours, 21:30 on the 8th, still before the 14:00 discharge on the 9th.
    for (int i = 0; ok && i < 40; ++i)
        ok = exec(db, QStringLiteral("INSERT INTO HIS_DOCTORSORDER (HOSPITALRECNO, DATEORDERED, DOCTORSORDER, VALIDATE, "
                                     "CANCELLED) VALUES (1, ?, ?, 'Y', 'N')"),
                  {QDateTime(QDate(2026, 11, 2), QTime(9, 30)).addSecs(i * 4 * 3600),
                   QStringLiteral("ORDER %1: CEFTRIAXONE 2 G IV ONCE A DAY; MONITOR VITAL SIGNS EVERY 4 HOURS AND "
                                  "RECORD INTAKE AND OUTPUT")
                       .arg(i + 1)});
    // Quantity cycles through 1 to 9 and cost through 2.5 to 8.5; for example i = 10 gives QTY 2
    // and COST 5.5.
    for (int i = 0; ok && i < 300; ++i)
        ok = exec(db, QStringLiteral("INSERT INTO HIS_PHICDRUGS (HOSPID, DRUGCODE, DRUGDESCRIPTION, GENERIC, QTY, COST, "
                                     "FORM, DOSSAGE, FREQNAME, ROUTENAME, CANCELLED) VALUES (1, ?, ?, ?, ?, ?, "
                                     "'TABLET', '500 MG', 'EVERY 8 HOURS', 'ORAL', 'N')"),
                  {QStringLiteral("B%1").arg(i), QStringLiteral("MEDICINE %1").arg(i),
                   QStringLiteral("GENERIC MEDICINE %1").arg(i), 1 + i % 9, 2.5 + i % 7});
    // Commits only when every insert succeeded.
    return ok && tx.commit();
}

void BM_PrintCf4(benchmark::State &state)
{
    const QString pdf = g_dir->filePath(QStringLiteral("cf4.pdf"));
    for (auto _ : state) {
        // A fresh Report each iteration, so each iteration measures a complete preparation and
        // layout and pages do not pile up across iterations.
        report::Report laidOut;
        const Result r = DocumentPrinter(*g_small, *g_report).prepare(1, g_admission, &laidOut);
        if (!r) {
            state.SkipWithError(qPrintable(r.message()));
            return;
        }
        const QString error = report::writePdf(laidOut, pdf, QStringLiteral("frp_CF4"));
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        // Copies the layout out of the loop for the later benchmarks and for the sheet counter.
        g_laidOut = laidOut;
    }
    state.counters["sheets"] = g_laidOut.pages.size();
}

// The preparation and the layout alone, without the PDF.
void BM_PrepareAndLayout(benchmark::State &state)
{
    for (auto _ : state) {
        report::Report laidOut;
        const Result r = DocumentPrinter(*g_small, *g_report).prepare(1, g_admission, &laidOut);
        if (!r) {
            state.SkipWithError(qPrintable(r.message()));
            return;
        }
        // Keeps the layout from being treated as unused and optimised away.
        benchmark::DoNotOptimize(laidOut.pages.size());
    }
}

// The PDF of the last layout alone.
void BM_WritePdf(benchmark::State &state)
{
    const QString pdf = g_dir->filePath(QStringLiteral("write.pdf"));
    for (auto _ : state) {
        const QString error = report::writePdf(g_laidOut, pdf, QStringLiteral("frp_CF4"));
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}

// The same strings at the same places through a bare QPdfWriter.
void BM_FloorPdf(benchmark::State &state)
{
    // Without a layout from BM_PrintCf4 there is nothing to paint.
    if (g_laidOut.pages.isEmpty()) {
        state.SkipWithError("no layout");
        return;
    }
    const QString pdf = g_dir->filePath(QStringLiteral("floor.pdf"));
    int strings = 0;
    for (auto _ : state) {
        // The writer is rebuilt each iteration, so every iteration produces and closes a whole
        // file, as report::writePdf does.
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The first page's paper size is used for every page of the floor.
        writer.setPageSize(QPageSize(g_laidOut.pages.first().paper, QPageSize::Millimeter));
        QPainter p(&writer);
        // 1200 dpi divided by 25.4 gives about 47.24 device units per millimetre, so the item
        // rectangles, in millimetres, are drawn directly.
        p.scale(1200 / 25.4, 1200 / 25.4);
        // Fonts are cached per iteration, keyed by family, size and a 'b' or 'r' weight letter, so
        // each distinct font is built once per file.
        QHash<QString, QFont> fonts;
        strings = 0;
        for (int i = 0; i < g_laidOut.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            for (const report::Item &item : g_laidOut.pages[i].items) {
                if (item.kind != report::Item::Text)
                    continue;
                const QString key = item.font.family + QString::number(item.font.size) + QChar(item.font.bold ? 'b' : 'r');
                auto it = fonts.find(key);
                if (it == fonts.end()) {
                    QFont f(report::fontFamily(item.font.family));
                    // For example, a 10-point item gets about 0.212 here, which the 47.24 scale
                    // brings back to 10 points at 1200 dpi.
                    f.setPointSizeF(item.font.size * 25.4 / 1200.0); // points at 1200 dpi, under the millimetre scale
                    f.setBold(item.font.bold);
                    it = fonts.insert(key, f);
                }
                p.setFont(*it);
                // Points to millimetres with 1.2 leading: 10 points gives 3.528 mm times 1.2,
                // about 4.23 mm, and line l is drawn with its baseline at top plus (l + 1) line
                // heights.
                const double lineHeight = item.font.size * 25.4 / 72.0 * 1.2;
                for (int l = 0; l < item.lines.size(); ++l) {
                    p.drawText(QPointF(item.rect.left(), item.rect.top() + (l + 1) * lineHeight), item.lines[l]);
                    ++strings;
                }
            }
        }
    }
    // Counts the strings of the last iteration only, since the count is reset at the start of each
    // one.
    state.counters["strings"] = strings;
}

// The batch export on the large demo database: 200 posted discharges, each loaded and written.
void BM_ExportBatch(benchmark::State &state)
{
    // Finding or creating the large database happens before the timed loop, so a first-run
    // creation is not measured.
    const QString path = bench::largeDatabase();
    DataModule dm(QStringLiteral("bench_export"));
    if (Result r = dm.db().openSqlite(path); !r) {
        state.SkipWithError(qPrintable(r.message()));
        return;
    }
    Tf_Report report(dm);
    QList<qint64> ids;
    {
        QSqlQuery q(dm.db().handle());
        // Up to 200 discharged, uncancelled admissions with a posted CF4, in ID order, so repeated
        // runs export the same documents.
        q.exec(QStringLiteral("SELECT H.ID FROM HIS_HOSPITALRECORD H WHERE H.DATETIMEDISCHARGED IS NOT NULL AND "
                              "H.CANCELLED = 'N' AND H.ID IN (SELECT HOSPITALRECORDID FROM HIS_PHICCF4 WHERE "
                              "CF4POSTED = 'Y') ORDER BY H.ID LIMIT 200"));
        while (q.next())
            ids << q.value(0).toLongLong();
    }
    if (ids.isEmpty()) {
        state.SkipWithError("no posted discharges");
        return;
    }
    // Registered with Iterations(1), so this loop runs once and its time covers all the documents.
    for (auto _ : state) {
        for (qint64 id : ids) {
            const Result r = writeDocumentPdf(dm, report, 1, id,
                                              g_dir->filePath(QStringLiteral("CF4-%1.pdf").arg(id)));
            if (!r) {
                state.SkipWithError(qPrintable(r.message()));
                return;
            }
        }
    }
    state.counters["documents"] = ids.size();
    // An iteration-invariant rate is documents per second; kInvert turns it into seconds per
    // document.
    state.counters["per_document"] =
        benchmark::Counter(double(ids.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// Registration order is run order: BM_PrintCf4 must come before BM_WritePdf and BM_FloorPdf to
// fill g_laidOut.
BENCHMARK(BM_PrintCf4)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PrepareAndLayout)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_FloorPdf)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ExportBatch)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // Falls back to the offscreen platform so the benchmark runs without a display, unless a
    // platform was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Fonts are registered before any layout measures text.
    report::registerFonts();
    QTemporaryDir dir;
    g_dir = &dir;
    DataModule dm(QStringLiteral("bench_small"));
    // A failure to open the file or to build the data ends the run with status 1 before any
    // benchmark.
    if (Result r = dm.db().openSqlite(dir.filePath(QStringLiteral("small.sqlite"))); !r || !buildSmallDatabase(dm.db())) {
        std::fprintf(stderr, "The benchmark database could not be built.\n");
        return 1;
    }
    g_small = &dm;
    g_admission = 1;
    Tf_Report report(dm);
    g_report = &report;
    // The admission is loaded once here, outside every timed loop.
    if (Result r = loadAdmissionForPrint(dm, g_admission); !r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The keys are benchmark names up to the first '/'. The ratio prints only when both benchmarks
    // ran and the floor times are positive, which avoids dividing by zero; for example 12 ms
    // against 8 ms prints 1.50.
    const auto floor = reporter.times.find("BM_FloorPdf"), print = reporter.times.find("BM_PrintCf4");
    if (floor != reporter.times.end() && print != reporter.times.end() && floor->second.real > 0 && floor->second.cpu > 0)
        std::printf("CF4 print / bare QPdfWriter floor = %.2f real, %.2f CPU (goal: at most 1.5)\n",
                    print->second.real / floor->second.real, print->second.cpu / floor->second.cpu);
    return 0;
}
