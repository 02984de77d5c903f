#pragma once

#include "base/component.h"

#include <QObject>

// The warehouse data module: stock and warehouse movements. One instance for the active company.
class TMDAlmacen : public QObject, public plat::Component
{
    Q_OBJECT

public:
    explicit TMDAlmacen(plat::Component *owner);
    ~TMDAlmacen() override;

    static TMDAlmacen *Instancia() { return s_instancia; }

private:
    static TMDAlmacen *s_instancia;
};

// The one instance; throws plat::Error when it does not exist.
TMDAlmacen &MDAlmacen();
