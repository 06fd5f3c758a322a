#pragma once

#include "sqldialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kiv {

// One column of a table the program reads or writes.
struct ColumnDef {
    QString name;
    ColType type = ColType::VarChar;
    int width = 0;          // characters, for Char and VarChar
    bool identity = false;  // database-assigned key
    QString note;           // what the column is for (appears in the printed script)
};

// One table, defined once; the DDL of every dialect is generated from it.
struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QString note;

    const ColumnDef *column(const QString &name) const;
};

// Small builders so that table definitions read like the column lists they come from.
namespace col {
inline ColumnDef id(const QString &name = QStringLiteral("ID")) { return {name, ColType::BigInt, 0, true, {}}; }
inline ColumnDef ch(const QString &name, int width, const QString &note = {}) { return {name, ColType::Char, width, false, note}; }
inline ColumnDef vc(const QString &name, int width, const QString &note = {}) { return {name, ColType::VarChar, width, false, note}; }
inline ColumnDef text(const QString &name, const QString &note = {}) { return {name, ColType::Text, 0, false, note}; }
inline ColumnDef i32(const QString &name, const QString &note = {}) { return {name, ColType::Int, 0, false, note}; }
inline ColumnDef i64(const QString &name, const QString &note = {}) { return {name, ColType::BigInt, 0, false, note}; }
inline ColumnDef flt(const QString &name, const QString &note = {}) { return {name, ColType::Float, 0, false, note}; }
inline ColumnDef num(const QString &name, const QString &note = {}) { return {name, ColType::Numeric, 0, false, note}; }
inline ColumnDef money(const QString &name, const QString &note = {}) { return {name, ColType::Money, 0, false, note}; }
inline ColumnDef dt(const QString &name, const QString &note = {}) { return {name, ColType::DateTime, 0, false, note}; }
inline ColumnDef blob(const QString &name, const QString &note = {}) { return {name, ColType::Blob, 0, false, note}; }
// Y/N flag: fixed char(1).
inline ColumnDef flag(const QString &name, const QString &note = {}) { return {name, ColType::Char, 1, false, note}; }
} // namespace col

// Every table of the program, in a fixed order.
class Schema {
public:
    static const QList<TableDef> &tables();
    static const TableDef *table(const QString &name);
    static const ColumnDef *column(const QString &table, const QString &column);

    // CREATE TABLE statements (and indexes) for one dialect, one statement per entry.
    static QStringList createStatements(const SqlDialect &dialect);
    // The same as one readable script (T-SQL with GO separators for SQL Server).
    static QString script(const SqlDialect &dialect);
};

// Defined in tables.cpp: the table definitions themselves.
QList<TableDef> buildTableDefs();
// Indexes worth having on the embedded database (table, column list).
QList<QPair<QString, QString>> buildIndexDefs();

} // namespace kiv
