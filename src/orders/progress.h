#pragma once

#include <QString>

namespace kiv {

// What a long operation tells the progress window while it walks its rows. The window
// (Tf_Progress) shows it without blocking; tests record the calls.
class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;
    // Caption, bar at 0 of `maximum`, window shown.
    virtual void start(const QString &caption, int maximum) = 0;
    // Bar one further, label text replaced.
    virtual void advance(const QString &label) = 0;
    // Window closed.
    virtual void finish() = 0;
};

// The label under the bar for row `n` (1-based) of `count`.
inline QString loadingRecordText(int n, int count)
{
    return QStringLiteral("Loading Record of ") + QString::number(n) + QStringLiteral(" of ") + QString::number(count);
}

} // namespace kiv
