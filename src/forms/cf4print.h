#pragma once

#include "result.h"

#include <QString>

namespace kiv {

class DataModule;
class Tf_Report;
namespace report { class Template; }

// Preparing the CF4 for print: the hospital's record, the print copy of the findings, the
// validated orders and the medicines in their print tables; then the page pair and the notice of
// the drugs section.
class Cf4Print {
public:
    Cf4Print(DataModule &dm, Tf_Report &report);

    // The preparation for the admission `refid`. The first failing query ends it and says which.
    Result cf4(qint64 refid);
    // Shows the normal pair (pages 1 and 2) or, for a long admitting or discharge diagnosis, the
    // long pair (pages 3 and 4), from the admission now in brw_Patient.
    void choosePagePair(report::Template &cf4Template);
    // tb_medicine.NOTICE from the no-medicine boxes of the clinical summary (qry_RFA).
    Result setNotice();

    // More than 108 characters, leading and trailing blanks not counted.
    static bool isLongDiagnosis(const QString &admitting, const QString &principal);
    static QString noticeText()
    {
        return QStringLiteral("DRUGS AND MEDICINE NOT NEEDED DURING THIS PARTICULAR EPISODE OF CARE");
    }
    // "#,###,##0.00"
    static QString amountText(double amount);

private:
    Result fillOrders();
    Result fillMedicines();

    DataModule &m_dm;
    Tf_Report &m_report;
};

} // namespace kiv
