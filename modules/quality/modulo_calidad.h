#pragma once

#include "base/component.h"

#include <QObject>

// The quality data module: inspections and quality records. One instance for the active company.
class TMDCalidad : public QObject, public plat::Component
{
    Q_OBJECT

public:
    explicit TMDCalidad(plat::Component *owner);
    ~TMDCalidad() override;

    static TMDCalidad *Instancia() { return s_instancia; }

private:
    static TMDCalidad *s_instancia;
};

// The one instance; throws plat::Error when it does not exist.
TMDCalidad &MDCalidad();
