/*
 * Drives a small modeless progress window through the ProgressReporter calls. start sets the
 * caption and range, centres and shows the window, and pumps pending non-input events so it
 * appears before the caller's loop begins. Each advance moves the bar one step, sets the label and
 * repaints at once. finish closes the window.
 */
#include "fprogress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace kiv {

Tf_Progress::Tf_Progress(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_Progress"));
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    cxProgressBar1 = new QProgressBar(this);
    cxProgressBar1->setObjectName(QStringLiteral("cxProgressBar1"));
    cxProgressBar1->setTextVisible(false);
    // A 0..0 range is drawn by Qt as a busy bar until start gives a real maximum.
    cxProgressBar1->setRange(0, 0);
    cxProgressBar1->setValue(0);

    cxLabel1 = new QLabel(this);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    cxLabel1->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(cxProgressBar1);
    layout->addWidget(cxLabel1);
    setFixedSize(420, 90);
}

void Tf_Progress::start(const QString &caption, int maximum)
{
    setWindowTitle(caption);
    // A negative maximum is clamped to 0, which leaves the bar busy rather than giving it an
    // inverted range.
    cxProgressBar1->setRange(0, qMax(0, maximum));
    cxProgressBar1->setValue(0);
    cxLabel1->clear();
    centreOnDesktop();
    show();
    raise();
    // The loop that follows keeps the event loop waiting: let the window appear first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tf_Progress::advance(const QString &label)
{
    // Clamped at the maximum, so extra advance calls leave the bar full. For example, with maximum
    // 3 a fourth advance keeps the value at 3.
    cxProgressBar1->setValue(qMin(cxProgressBar1->value() + 1, cxProgressBar1->maximum()));
    cxLabel1->setText(label);
    if (isVisible()) {
        // repaint draws at once, because the caller's row loop does not return to the event loop
        // between steps.
        cxProgressBar1->repaint();
        cxLabel1->repaint();
    }
}

void Tf_Progress::finish()
{
    close();
}

void Tf_Progress::centreOnDesktop()
{
    // Centres on the parent's screen when there is one, else on the primary screen. With neither,
    // the window stays where it is.
    QScreen *screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen()
                                                                  : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

} // namespace kiv
