/*
 * Builds the one general data module, hands it out and takes it down. The constructor creates the
 * tables, data sources and query with the module as owner, lets DeclararComponentes set them up,
 * publishes the instance and only then runs the creation. The free functions at the end read that
 * same static pointer and differ in how they answer when it is null: an exception, false or a null
 * pointer.
 */
#include "modulo_datos.h"

#include "instancia_modulo_datos.h"

#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/query.h"
#include "data/table.h"

#include "base/errors.h"

TModuloDatos *TModuloDatos::s_instancia = nullptr;

TModuloDatos::TModuloDatos(plat::Component *owner)
    : plat::Component(owner)
    , ParamGenerales(new TOKTTable(this))
    , Usuario(new TOKTTable(this))
    , Responsabilidad(new TOKTTable(this))
    , IncAplicacion(new TOKTTable(this))
    , Empresa(new TOKTTable(this))
    , DSEmpresa(new TOKTDataSource(this))
    , Moneda(new TOKTTable(this))
    , DSMoneda(new TOKTDataSource(this))
    , GATablas(new TOKTTable(this))
    , GAnalisis(new TOKTTable(this))
    , RegistroAccesos(new TOKTTable(this))
    , QR_Export_Table(new TOKTTable(this))
    , QR_Export_LTable(new TOKTTable(this))
    , DSQR_Export_Table(new TOKTDataSource(this))
    , Query1(new TOKTQuery(this))
{
    // Checked before anything is named: the components built above go with the exception.
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos general ya existe."));
    SetName(QStringLiteral("ModuloDatos"));
    DeclararComponentes();
    // Set before ModuloDatosCreate, so that ModuloDatos() already answers while the creation runs.
    s_instancia = this;
    try {
        // Its last step marks the module as created: from then on the catalog's answers are
        // kept.
        ModuloDatosCreate();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the flags and the pointer
        // are taken back here; a pointer left behind would dangle and make every later creation
        // fail as a duplicate.
        m_moduloCreado = false;
        Servicios().ModuloDatosCreado = false;
        s_instancia = nullptr;
        throw;
    }
}

TModuloDatos::~TModuloDatos()
{
    m_moduloCreado = false;
    ModuloDatosDestroy();
    DestroyComponents();
    if (s_instancia == this)
        s_instancia = nullptr;
}

TModuloDatos &ModuloDatos()
{
    TModuloDatos *instancia = TModuloDatos::Instancia();
    if (!instancia)
        throw plat::FatalError(QStringLiteral("El módulo de datos general no ha sido creado."));
    return *instancia;
}

bool ExisteModuloDatos()
{
    return TModuloDatos::Instancia() != nullptr;
}

plat::Component *PropietarioModuloDatos()
{
    return TModuloDatos::Instancia();
}

plat::Component &ComponenteModuloDatos()
{
    return ModuloDatos();
}
