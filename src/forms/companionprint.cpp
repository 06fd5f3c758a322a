/*
 * Prepares the companion documents for printing. The discharge summary shows only the template's
 * first page, fills its course-in-the-ward box and page label, and opens page 2 when the text is
 * longer than page 1 can hold. The medical abstract and the clinical record pass their preparation
 * to companion::fillAbstractRows and Checklists::manageCheckBox and return their Result.
 */
#include "companionprint.h"

#include "checklists.h"
#include "companion.h"
#include "datamodule.h"
#include "report.h"

#include <QApplication>

namespace kiv::companionprint {

QString seePageTwoText()
{
    return QStringLiteral("(see page 2)");
}

Result dischargeSummary(DataModule &dm, report::Template &t, const std::function<int(const QString &)> &displayedLines)
{
    report::TemplateObject *course = t.findObject(QStringLiteral("MEMO16"));
    report::TemplateObject *label = t.findObject(QStringLiteral("MEMO24"));
    if (!course || !label)
        return Result::failure(QStringLiteral("The discharge summary template has no course-in-the-ward or page box."));
    // Every page but the first is hidden before the text is measured, so a short course prints on
    // one sheet. Page 1 is shown again only for an overflowing text.
    for (int i = 0; i < t.pageCount(); ++i)
        t.setPageVisible(i, i == 0);
    const Dataset &ds = dm.ds(QStringLiteral("qry_DisSum"));
    // A closed dataset or one with no current row gives an empty text, which counts as few lines
    // and keeps the course on page 1.
    const QString text = ds.isOpen() && ds.currentRow() >= 0 ? ds.asString(QStringLiteral("COURSEINTHEWARD")) : QString();
    course->text = report::literalText(text);
    label->text = QStringLiteral("Page [PAGE] of [PAGES]");
    // The caller's counter is used when one is given; otherwise the lines are counted with the
    // application font. With a limit of four, a text counted at five lines overflows.
    const int lines = displayedLines ? displayedLines(text)
                                     : companion::displayedLineCount(text, QApplication::font());
    if (lines > companion::CourseLinesOnPageOne) {
        // Page 1 then shows only the pointer text. Page 2 is made visible only if the template has
        // a second page.
        course->text = seePageTwoText();
        if (t.pageCount() > 1)
            t.setPageVisible(1, true);
    }
    return Result::success();
}

Result medicalAbstract(DataModule &dm)
{
    return companion::fillAbstractRows(dm);
}

Result clinicalRecord(DataModule &dm)
{
    return Checklists::manageCheckBox(dm);
}

} // namespace kiv::companionprint
