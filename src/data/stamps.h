#pragma once
// The audit stamps of a stored row as the saves compare them: who last wrote it, and when.

#include "sqldialect.h"

#include <QDateTime>
#include <QVariant>

namespace kiv {

// A stored date-time, read as QDateTime or as the database's text form; invalid for no value.
inline QDateTime stampDateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return SqlDialect::parseDateTime(v.toString());
}

// Two user ids of a stamp: equal numbers, or both empty.
inline bool sameStampUser(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || !a.isValid() || a.toString().isEmpty();
    const bool bn = b.isNull() || !b.isValid() || b.toString().isEmpty();
    if (an || bn)
        return an == bn;
    return a.toLongLong() == b.toLongLong();
}

} // namespace kiv
