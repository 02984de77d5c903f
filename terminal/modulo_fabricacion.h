#pragma once

#include "base/component.h"

#include <QObject>

// The manufacturing data module: the progress, dates and situation of work-order units. One
// instance for the active company.
class TMDFabricacion : public QObject, public plat::Component
{
    Q_OBJECT

public:
    explicit TMDFabricacion(plat::Component *owner);
    ~TMDFabricacion() override;

    static TMDFabricacion *Instancia() { return s_instancia; }

private:
    static TMDFabricacion *s_instancia;
};

// The one instance; throws plat::Error when it does not exist.
TMDFabricacion &MDFabricacion();
