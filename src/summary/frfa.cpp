#include "frfa.h"

#include "datamodule.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kiv {

Tf_RFA::Tf_RFA(DataModule &dm, Session &session, Prompter &prompter, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dm(dm), m_session(session), m_prompter(prompter)
{
    setObjectName(QStringLiteral("f_RFA"));
    setWindowTitle(QStringLiteral("Patient's Clinical Summary"));
    resize(1100, 720);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    QFont strong = font();
    strong.setBold(true);
    strong.setPointSizeF(strong.pointSizeF() * 1.15);

    // Header strip: patient, admission and discharge.
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    header->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(header);
    QLabel *patientCaption = label("lblPatient", QStringLiteral("PATIENT :"));
    cxLabel37 = label("cxLabel37", QString());
    lblAdmitted = label("lblAdmitted", QStringLiteral("ADMITTED"));
    lblAdmittedColon = label("lblAdmittedColon", QStringLiteral(":"));
    cxLabel101 = label("cxLabel101", QString());
    lblDischarged = label("lblDischarged", QStringLiteral("DISCHARGED"));
    lblDischargedColon = label("lblDischargedColon", QStringLiteral(":"));
    cxLabel102 = label("cxLabel102", QString());
    for (QLabel *l : {patientCaption, cxLabel37, cxLabel101, cxLabel102})
        l->setFont(strong);
    grid->addWidget(patientCaption, 0, 0);
    grid->addWidget(cxLabel37, 0, 1, 1, 2);
    grid->addWidget(lblAdmitted, 1, 0);
    grid->addWidget(lblAdmittedColon, 1, 1);
    grid->addWidget(cxLabel101, 1, 2);
    grid->addWidget(lblDischarged, 2, 0);
    grid->addWidget(lblDischargedColon, 2, 1);
    grid->addWidget(cxLabel102, 2, 2);
    grid->setColumnStretch(2, 1);

    // The pages go here.
    auto *pages = new QFrame(this);
    pages->setObjectName(QStringLiteral("pnlPages"));
    pages->setFrameShape(QFrame::StyledPanel);
    auto *pagesLayout = new QVBoxLayout(pages);
    cxLabel180 = label("cxLabel180", QString());
    cxLabel180->setVisible(false);
    pagesLayout->addWidget(cxLabel180);
    pagesLayout->addStretch(1);

    // Bottom strip.
    cxButton2 = new QPushButton(QStringLiteral("&Close"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    connect(cxButton2, &QPushButton::clicked, this, &QWidget::close);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cxButton2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(pages, 1);
    layout->addLayout(bottom);

    setDischargeVisible(false);
}

QString Tf_RFA::patientText(const QString &admissionType, qint64 id, const QString &lastName, const QString &firstName,
                            const QString &middleName)
{
    return QStringLiteral("(") + admissionType + QStringLiteral(") ") + QString::number(id) + QStringLiteral("-")
           + lastName + QStringLiteral(", ") + firstName + QStringLiteral(" ") + middleName;
}

QString Tf_RFA::dateTimeText(const QDateTime &dt)
{
    return dt.isValid() ? QLocale::system().toString(dt, QLocale::ShortFormat) : QString();
}

void Tf_RFA::setDischargeVisible(bool visible)
{
    lblDischarged->setVisible(visible);
    lblDischargedColon->setVisible(visible);
    cxLabel102->setVisible(visible);
}

void Tf_RFA::fillHeader()
{
    QString type, last, first, middle;
    QDateTime admitted, discharged;
    const Dataset &list = m_dm.ds(QStringLiteral("brw_IpdList"));
    const Dataset &patient = m_dm.ds(QStringLiteral("brw_Patient"));
    const int row = list.isOpen() ? list.find({QStringLiteral("ID")}, {refid}) : -1;
    if (row >= 0) {
        auto v = [&](const char *f) { return list.rowValue(row, QLatin1String(f)); };
        type = v("ADMISSIONTYPE").toString();
        last = v("LASTNAME").toString();
        first = v("FIRSTNAME").toString();
        middle = v("MIDDLENAME").toString();
        admitted = v("DATETIMEADMITTED").toDateTime();
        discharged = v("DATETIMEDISCHARGED").toDateTime();
    } else if (const int p = patient.isOpen() ? patient.find({QStringLiteral("ID")}, {refid}) : -1; p >= 0) {
        // The header query has no admission type.
        auto v = [&](const char *f) { return patient.rowValue(p, QLatin1String(f)); };
        last = v("LASTNAME").toString();
        first = v("FIRSTNAME").toString();
        middle = v("MIDDLENAME").toString();
        admitted = v("DATETIMEADMITTED").toDateTime();
        discharged = v("DATETIMEDISCHARGED").toDateTime();
    }
    cxLabel37->setText(patientText(type, refid, last, first, middle));
    cxLabel101->setText(dateTimeText(admitted));
    setDischargeVisible(false);
    if (discharged.isValid()) {
        cxLabel102->setText(dateTimeText(discharged));
        setDischargeVisible(true);
    } else {
        cxLabel102->clear();
    }
}

void Tf_RFA::setGenerationLabel(const GenerationLabel &label)
{
    cxLabel180->setText(label.text);
    cxLabel180->setVisible(label.visible);
}

void Tf_RFA::FormShow()
{
    raise();
    activateWindow();
    fillHeader();
}

void Tf_RFA::showRecord()
{
    if (isVisible()) {
        // A second admission while the window is open: new header, no showing steps.
        fillHeader();
        raise();
        activateWindow();
        return;
    }
    showMaximized();
}

void Tf_RFA::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

} // namespace kiv
