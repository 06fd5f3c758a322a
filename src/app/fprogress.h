#pragma once

#include "progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace kiv {

// The small window that loading and generating the medicine record show while they walk their
// rows: a caption, a bar and a centred label under it. Shown without blocking, centred on the
// desktop; the operation drives it through ProgressReporter.
class Tf_Progress : public QDialog, public ProgressReporter {
    Q_OBJECT
public:
    explicit Tf_Progress(QWidget *parent = nullptr);

    void start(const QString &caption, int maximum) override;
    void advance(const QString &label) override;
    void finish() override;

    QProgressBar *cxProgressBar1;
    QLabel *cxLabel1;

private:
    void centreOnDesktop();
};

} // namespace kiv
