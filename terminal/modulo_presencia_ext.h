#pragma once

#include "base/component.h"

#include <QObject>

// The extension of the attendance data module: the attendance routines a site adds. Created and
// freed with the attendance data module.
class TMDPresenciaExt : public QObject, public plat::Component
{
    Q_OBJECT

public:
    explicit TMDPresenciaExt(plat::Component *owner);
    ~TMDPresenciaExt() override;

    static TMDPresenciaExt *Instancia() { return s_instancia; }

private:
    static TMDPresenciaExt *s_instancia;
};

// The one instance; throws plat::Error when it does not exist.
TMDPresenciaExt &MDPresenciaExt();
