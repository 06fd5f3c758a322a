#pragma once

#include "report.h"

#include <QStringList>

namespace kiv {

class Dataset;

// A dataset as the report engine reads it: its rows, its current row, and each field's display
// text. The current row of a dataset being edited reads from the edit buffer, so a print shows
// what the window shows.
class DatasetSource : public report::DataSource {
public:
    // `fields`: when given, only these fields are visible to templates.
    explicit DatasetSource(const Dataset &dataset, QStringList fields = {});

    int rowCount() const override;
    int currentRow() const override;
    bool hasField(const QString &field) const override;
    QString text(int row, const QString &field) const override;

    const Dataset &dataset() const { return m_ds; }

    // How a stored value prints: dates as MM/dd/yyyy (with the time when it is not midnight),
    // numbers without trailing zeros, text as it is.
    static QString displayText(const QVariant &value);

private:
    const Dataset &m_ds;
    QStringList m_fields; // upper-cased; empty: every field
};

} // namespace kiv
