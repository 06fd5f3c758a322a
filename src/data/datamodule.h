#pragma once

#include "database.h"
#include "dataset.h"

#include <QHash>
#include <QObject>
#include <memory>
#include <vector>

namespace kiv {

// The data module: owns the connection and every catalogued dataset by name, and the flags that
// several windows share.
class DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(QObject *parent = nullptr);
    // A second module on its own connection (work that must not move the windows' datasets).
    explicit DataModule(const QString &connectionName, QObject *parent = nullptr);
    ~DataModule() override;

    Database &db() { return *m_db; }
    const Database &db() const { return *m_db; }

    // The dataset of that catalogue name; asserts that it exists.
    Dataset &ds(const QString &name) const;
    Dataset *find(const QString &name) const;
    QStringList datasetNames() const;
    // Adds a dataset to the catalogue (the module takes ownership).
    Dataset &add(Dataset *dataset);

    // Closes every dataset (before the connection changes).
    void closeAll();

    // The server clock: reopens brw_ServerDateTime and reads NOW of its first row (invalid
    // when there is no row or the query fails).
    QDateTime serverNow(QString *error = nullptr);

    // Shared flags.
    int posted = 0;
    int draft = 0;
    int empty = 0;
    bool meds = false;
    bool pharmacyLoc = false;
    bool promptSaveDrugs = false;
    bool postCF4 = false;

private:
    std::unique_ptr<Database> m_db;
    std::vector<Dataset *> m_order;
    QHash<QString, Dataset *> m_byName;
};

// Declares every dataset of the catalogue in the module (catalogue.cpp).
void buildCatalogue(DataModule &dm);
// Attaches the calculation rules to the datasets that have them (calcrules.cpp).
void installCalcRules(DataModule &dm);
// The datasets that have a calculation rule (for checking the catalogue).
QStringList datasetsWithCalcRules();

} // namespace kiv
