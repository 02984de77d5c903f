#pragma once

#include "base/component.h"

#include <QObject>
#include <QString>

// The extension of the attendance data module: the attendance routines a site adds. Created
// right after the attendance data module and freed with it. The attendance module hands it an
// operation only when its list of extended operations names that operation; the list is empty,
// so the attendance module's own logic always runs.
class TMDPresenciaExt : public QObject, public plat::Component
{
    Q_OBJECT

public:
    explicit TMDPresenciaExt(plat::Component *owner);
    ~TMDPresenciaExt() override;

    static TMDPresenciaExt *Instancia() { return s_instancia; }

    // Applies the framework's configuration to the module.
    void ModuloDatosCreate();
    // The site's transfer of a pair of marks into production reports: none here.
    void TraspasarMarcajeAProduccion(int NumeroMarcajeInicio, int NumeroMarcajeFinal,
                                     const QString &Parametros);

private:
    static TMDPresenciaExt *s_instancia;
};

// The one instance; throws plat::Error when it does not exist.
TMDPresenciaExt &MDPresenciaExt();
