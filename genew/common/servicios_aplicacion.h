#pragma once

#include <QString>

#include <vector>

class TOKTDatabase;

// What the lower layers of the framework (the common routines and the data-access components)
// need of the running application: its message box and silent mode, its progress window, and
// its connections. The services form provides them while it exists and installs itself here, so
// that those layers never include the services form or the general data module.
class ServiciosAplicacion
{
public:
    virtual ~ServiciosAplicacion() = default;

    // The message box; Tipo, Respuesta and ValorDefecto as the services form's Mensaje.
    virtual void Mensaje(const QString &Tipo, const QString &Texto, QString &Respuesta,
                         const QString &ValorDefecto) = 0;
    // A plain message box; in the silent mode the text is collected instead.
    virtual void ShowMessage(const QString &Msg, const QString &Opciones = QString()) = 0;
    // The progress window: "ON" opens it, "OFF" closes it, the empty text updates it.
    virtual void MensajeProgreso(const QString &Funcion, const QString &Titulo,
                                 const QString &Valor, const QString &Mensaje) = 0;
    // The silent mode is on, and the texts it collects (each after CR LF).
    virtual bool EnModoSilencioso() const = 0;
    virtual void AnadirMensajeProceso(const QString &Texto) = 0;

    // The connection components in component order: the active company's database, the
    // general database and the alternative one.
    virtual std::vector<TOKTDatabase *> ConexionesAplicacion() = 0;
};

// The installed services; nullptr while there are none (before the services form exists, and in
// tools that run without it).
ServiciosAplicacion *ServiciosInstalados();
// The installed services; throws plat::FatalError when there are none.
ServiciosAplicacion &Aplicacion();
// Installs the services (nullptr removes them). The services form calls it when it is created
// and when it goes.
void InstalarServiciosAplicacion(ServiciosAplicacion *servicios);
