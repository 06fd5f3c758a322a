#pragma once

#include "result.h"

#include <QString>
#include <functional>

namespace kiv {

class DataModule;
namespace report { class Template; }

// The print preparations of the companion documents.
namespace companionprint {

// The discharge summary's paging: the course in the ward prints on page 1 ("MEMO16", with
// "Page 1 of 1" in "MEMO24") while its editor shows at most four lines; a longer one prints
// "(see page 2)" there, "Page 1 of 2", and the whole text on page 2. `displayedLines` counts the
// lines the course-in-the-ward editor shows for a text.
Result dischargeSummary(DataModule &dm, report::Template &t, const std::function<int(const QString &)> &displayedLines);
// The medical abstract's seven print rows (tb_MedAbs).
Result medicalAbstract(DataModule &dm);
// The print copy of the findings (tb_RFA) that the clinical record's page 2 reads.
Result clinicalRecord(DataModule &dm);

QString seePageTwoText();

} // namespace companionprint

} // namespace kiv
