/*
 * Sets up the module that owns one Database connection and the catalogue of named datasets. Each
 * constructor creates the connection first, then runs buildCatalogue and installCalcRules on the
 * new module. add() makes a dataset a child of the module, points it at the module's connection,
 * and records it twice: in m_order, which keeps the order of adding, and in m_byName for look-up.
 * ds() and find() resolve names. closeAll() closes every dataset that is not a memory table.
 * serverNow() reads the server clock through one catalogued query.
 */
#include "datamodule.h"

namespace kiv {

DataModule::DataModule(QObject *parent) : QObject(parent), m_db(std::make_unique<Database>())
{
    setObjectName(QStringLiteral("dm_1"));
    buildCatalogue(*this);
    installCalcRules(*this);
}

DataModule::DataModule(const QString &connectionName, QObject *parent)
    : QObject(parent), m_db(std::make_unique<Database>(connectionName))
{
    setObjectName(connectionName);
    buildCatalogue(*this);
    installCalcRules(*this);
}

DataModule::~DataModule()
{
    // Datasets are QObject children; they go before the connection does.
    for (Dataset *d : m_order)
        delete d;
    m_order.clear();
}

Dataset &DataModule::ds(const QString &name) const
{
    Dataset *d = m_byName.value(name);
    // An unknown name stops the program with qFatal, whereas find() returns null for it.
    if (!d)
        qFatal("No dataset %s in the data module", qPrintable(name));
    return *d;
}

Dataset *DataModule::find(const QString &name) const
{
    return m_byName.value(name);
}

QStringList DataModule::datasetNames() const
{
    QStringList out;
    for (Dataset *d : m_order)
        out << d->name();
    return out;
}

Dataset &DataModule::add(Dataset *dataset)
{
    Q_ASSERT(!m_byName.contains(dataset->name()));
    dataset->setParent(this);
    dataset->setDatabase(m_db.get());
    m_order.push_back(dataset);
    m_byName.insert(dataset->name(), dataset);
    return *dataset;
}

void DataModule::closeAll()
{
    // Memory tables keep their rows, because opening them runs no query on the connection.
    for (Dataset *d : m_order)
        if (d->kind() != DatasetKind::Memory)
            d->close();
}

QDateTime DataModule::serverNow(QString *error)
{
    Dataset &clock = ds(QStringLiteral("brw_ServerDateTime"));
    // It is closed first because open() returns at once for a dataset that is already open;
    // closing makes it run the query again and read a fresh time.
    clock.close();
    Result r = clock.open();
    if (!r) {
        if (error)
            *error = r.message();
        return {};
    }
    // A query that succeeds but returns no row also gives an invalid QDateTime, with its own
    // message.
    if (clock.isEmpty()) {
        if (error)
            *error = QStringLiteral("The server clock could not be read: the hospital record table is empty.");
        return {};
    }
    clock.first();
    return clock.asDateTime(QStringLiteral("NOW"));
}

} // namespace kiv
