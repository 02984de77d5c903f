#include "modulo_produccion.h"

#include "common/servicios_aplicacion.h"
#include "data/table.h"
#include "datamodule/apertura_tablas.h"
#include "datamodule/posiciones_tabla.h"

#include "base/errors.h"
#include "dataset/field.h"

TMDProduccion *TMDProduccion::s_instancia = nullptr;

TMDProduccion::TMDProduccion(plat::Component *owner, SesionEmpresa &Sesion)
    : plat::Component(owner)
    , Parametros(new TOKTTable(this))
    , m_sesion(Sesion)
{
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos de producción ya existe."));
    SetName(QStringLiteral("MDProduccion"));
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetTableName(QStringLiteral("PARAPROD"));
    s_instancia = this;
    ModuloDatosCreate();
}

TMDProduccion::~TMDProduccion()
{
    if (s_instancia == this)
        s_instancia = nullptr;
}

void TMDProduccion::ModuloDatosCreate()
{
    ServiciosAplicacion *servicios = ServiciosInstalados();
    DatosAperturaTablas::AbrirEIniciarTablaOK(*Parametros);
    if (!servicios)
        return;
    // The tables a posting writes or reads besides the order's own: a company database that
    // lacks one gets it now, from the structure files, rather than a posting that fails half
    // way through its statements. A table that cannot be made has been warned about; the
    // posting that needs it then fails with the database's reason.
    for (const char *tabla : {"PARTE", "PARTMAT", "BONO", "PARAPRIM", "LPEDIDOC"}) {
        try {
            servicios->CreacionTablaSQLOk(QString::fromLatin1(tabla), QStringLiteral("Database"),
                                          QString());
        } catch (const plat::SilentAbort &) {
        }
    }
}

bool TMDProduccion::TieneExtension(const QString &Metodo) const
{
    return !Metodo.isEmpty() && ListaExtensiones.contains(u':' + Metodo + u':');
}

QString TMDProduccion::ParametroProduccion(const QString &Campo) const
{
    // A table the module's creation could not open is tried again here: parameters that cannot
    // be read are never taken for switches left off (the opening has said why).
    if (!Parametros->Active() && !DatosAperturaTablas::AbrirEIniciarTablaOK(*Parametros))
        throw plat::SilentAbort();
    if (Parametros->IsEmpty())
        return QString();
    const plat::Field *campo = Parametros->FindField(Campo);
    return campo ? campo->AsString().trimmed() : QString();
}

bool TMDProduccion::ParametroActivo(const QString &Campo) const
{
    return ParametroProduccion(Campo) == QLatin1String("SI");
}

void TMDProduccion::RefrescarParametros()
{
    if (Parametros->Active())
        DatosPosicionesTabla::RefrescarTabla(Parametros);
    else if (!DatosAperturaTablas::AbrirEIniciarTablaOK(*Parametros))
        throw plat::SilentAbort(); // the opening has said why
}

TMDProduccion &MDProduccion()
{
    if (!TMDProduccion::Instancia())
        throw plat::Error(QStringLiteral("El módulo de datos de producción no existe."));
    return *TMDProduccion::Instancia();
}
