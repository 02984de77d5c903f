/*
 * Keeps the one quality data module and serves its numeric parameters. The constructor registers
 * the instance and tries to open PARACALI; ParametroNumerico reads that table's row, and MDCalidad
 * hands out the registered instance, so the module must be constructed before either is used.
 */
#include "modulo_calidad.h"

#include "data/table.h"
#include "datamodule/apertura_tablas.h"

#include "base/errors.h"
#include "dataset/field.h"

TMDCalidad *TMDCalidad::s_instancia = nullptr;

TMDCalidad::TMDCalidad(plat::Component *owner, SesionEmpresa &Sesion)
    : plat::Component(owner)
    , Parametros(new TOKTTable(this))
    , m_sesion(Sesion)
{
    // Thrown before s_instancia changes, so the first module stays registered.
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos de calidad ya existe."));
    SetName(QStringLiteral("MDCalidad"));
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetTableName(QStringLiteral("PARACALI"));
    s_instancia = this;
    ModuloDatosCreate();
}

TMDCalidad::~TMDCalidad()
{
    if (s_instancia == this)
        s_instancia = nullptr;
}

void TMDCalidad::ModuloDatosCreate(QObject *Sender)
{
    SetTag(Sender ? 0 : 1);
    DatosAperturaTablas::AbrirEIniciarTablaOK(*Parametros);
}

double TMDCalidad::ParametroNumerico(const QString &Campo) const
{
    // A table the module's creation could not open is tried again here: levels that cannot be
    // read are never taken for levels of 0 (the opening has said why).
    if (!Parametros->Active() && !DatosAperturaTablas::AbrirEIniciarTablaOK(*Parametros))
        throw plat::SilentAbort();
    if (Parametros->IsEmpty())
        return 0;
    // A name that is not a field of the table gives 0, the same answer as a table without rows.
    const plat::Field *campo = Parametros->FindField(Campo);
    return campo ? campo->AsFloat() : 0;
}

TMDCalidad &MDCalidad()
{
    if (!TMDCalidad::Instancia())
        throw plat::Error(QStringLiteral("El módulo de datos de calidad no existe."));
    return *TMDCalidad::Instancia();
}
