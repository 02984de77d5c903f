#pragma once

#include "colores_fuentes.h"

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;
class TOKTDatabase;
class TOKTTable;
namespace plat {
class Component;
class DataSet;
} // namespace plat

// What the lower layers of the framework (the common routines, the data-access components and
// the general data module) need of the running application: its message box and silent mode,
// its progress window, its connections and the services around them (which database a table
// lives in, creating and opening tables), and the owner of the components made for one call.
// The services form provides them while it exists and installs itself here, so that those
// layers never include the services form.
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
    // The same three by role: the active company's, the general database's and the alternative
    // one's.
    virtual TOKTDatabase &ConexionEmpresa() = 0;
    virtual TOKTDatabase &ConexionGeneral() = 0;
    virtual TOKTDatabase &ConexionAlternativa() = 0;
    // The component that owns the tables and statements made for the length of one call (the
    // services form itself), and the forms it finds by name.
    virtual plat::Component &PropietarioComponentes() = 0;
    virtual QWidget *GetFormByName(const QString &NombreForm) = 0;

    // The database of a table's name, and a data set pointed at a company's database through the
    // alternative connection (as the services form's routines of those names).
    virtual QString DatabaseNameTabla(const QString &NombreTabla) = 0;
    virtual void AsignarDatabaseNameAlternativo(plat::DataSet &Tabla, int CodEmpresa) = 0;
    // Creates a table from its definition lines, and opens a table creating it when missing.
    virtual bool CreacionTablaOK(TOKTTable &Tabla, const QString &ArchivoDATABASETXT = QString(),
                                 int CodEmpresa = -1) = 0;
    virtual bool AperturaTablaOK(TOKTTable &Tabla) = 0;
    // Creates the table NombreTabla in the database NombreDataBase ("Database",
    // "DatabaseGeneral", ...) when it lacks it, from the structure files (as the services form's
    // routine of that name).
    virtual bool CreacionTablaSQLOk(const QString &NombreTabla, const QString &NombreDataBase,
                                    const QString &ArchivoCfg) = 0;
    // Opens the tables a form or data module owns (as the services form's AbrirTablasForm).
    virtual void AbrirTablasForm(plat::Component &Sender) = 0;

    // The collection of messages ("ON" or anything else), the scramble of stored texts, and a
    // form's controls made visible and translated as the user's settings say.
    virtual void InicializarListaMensajes(const QString &Estado) = 0;
    virtual QString EncriptarTextoOKT(const QString &Texto,
                                      const QString &Opciones = QString()) = 0;
    virtual void ReasignaVisible(plat::Component &Componente) = 0;
    // The colour that stands for Color in the active theme (as the services form's routine).
    virtual ValorColor GetBetterColor(ValorColor Color) = 0;
    virtual void SetInternacionalizacion(plat::Component &Componente,
                                         const QString &Idioma = QString()) = 0;

    // Lists of the run: the program-to-group names (BreltoERP.MAP) and the companies to
    // consolidate.
    virtual const QStringList &NombresProgramasGrupos() const = 0;
    virtual QStringList &EmpresasAConsolidar() = 0;
};

// The installed services; nullptr while there are none (before the services form exists, and in
// tools that run without it).
ServiciosAplicacion *ServiciosInstalados();
// The installed services; throws plat::FatalError when there are none.
ServiciosAplicacion &Aplicacion();
// Installs the services (nullptr removes them). The services form calls it when it is created
// and when it goes.
void InstalarServiciosAplicacion(ServiciosAplicacion *servicios);
