#pragma once

#include "ffreq.h"

namespace kiv {

// "Add Route": the name of a new route (qry_Route), typed in capitals.
class Tf_Route : public NameEntryDialog {
    Q_OBJECT
public:
    explicit Tf_Route(DataModule &dm, QWidget *parent = nullptr);
};

} // namespace kiv
