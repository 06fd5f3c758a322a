#pragma once
// Helpers for declaring the catalogue. Field lists use the compact form of parseFields(): a name
// alone takes its type and width from the given schema table; "NAME:type" declares it outright
// (joined, aliased, computed or calculated columns).
#include "datamodule.h"
#include "schema.h"

namespace kiv::catalogue {

inline Dataset &editable(DataModule &dm, const QString &name, const QStringList &sql, int slot, const QString &table,
                         const QString &fields)
{
    auto *d = new Dataset(name, DatasetKind::Editable, sql, slot, parseFields(fields));
    d->setUpdateTable(table);
    d->fillFieldsFromSchema(table);
    return dm.add(d);
}

inline Dataset &browse(DataModule &dm, const QString &name, const QStringList &sql, int slot, const QString &table,
                       const QString &fields)
{
    auto *d = new Dataset(name, DatasetKind::Browse, sql, slot, parseFields(fields));
    d->fillFieldsFromSchema(table);
    return dm.add(d);
}

inline Dataset &memory(DataModule &dm, const QString &name, const QString &fields)
{
    return dm.add(new Dataset(name, DatasetKind::Memory, {}, -1, parseFields(fields)));
}

// An empty SQL line: the WHERE slot.
inline const QString E;

} // namespace kiv::catalogue

namespace kiv {
// Users, hospital, admissions and the clinical summary record (catalogue_core.cpp).
void buildCoreCatalogue(DataModule &dm);
// Companion documents, orders, drugs, pharmacy and the medicine library (catalogue_documents.cpp).
void buildDocumentCatalogue(DataModule &dm);
} // namespace kiv
