#pragma once

#include "result.h"

#include <QString>
#include <functional>

namespace kiv {

class DataModule;
namespace report { class Template; }

// The print preparations of the companion documents.
namespace companionprint {

// The discharge summary's paging: the course in the ward prints on page 1 ("MEMO16") while its
// editor shows at most four lines; a longer one prints "(see page 2)" there and the whole text from
// page 2 on, over as many sheets as it needs. "MEMO24" gives the true "Page n of N". `displayedLines` counts the
// lines the course-in-the-ward editor shows for a text.
Result dischargeSummary(DataModule &dm, report::Template &t, const std::function<int(const QString &)> &displayedLines);
// The medical abstract's seven print rows (tb_MedAbs).
Result medicalAbstract(DataModule &dm);
// The print copy of the findings (tb_RFA) that the clinical record's page 2 reads.
Result clinicalRecord(DataModule &dm);

QString seePageTwoText();

} // namespace companionprint

} // namespace kiv
