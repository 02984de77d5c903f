/*
 * Holds the frame of the warehouse module: classification of movement types, access to the
 * parameter table, choice of exit warehouse and the registry of the single instance. The type
 * tests reduce their argument to a code through one shared helper and look it up in fixed sets.
 * The constructor registers the instance, then the database functions, then opens the parameters.
 * Later parameter reads go through ParametroAlmacen, which retries a failed opening, and the exit
 * warehouse builds on those reads.
 */
#include "modulo_almacen.h"
#include "movimientos_almacen_internos.h"

#include "data/table.h"
#include "datamodule/apertura_tablas.h"

#include "base/errors.h"
#include "dataset/field.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace modulo_almacen {

// The code, or the code of the description the text holds.
QString normalizado(const QString &Tipo)
{
    // A bare code such as "EC" contains no description, so the lookup is empty and the text itself
    // is used; unknown text passes through the same way and then matches no set.
    const QString codigo = CodigoTipoMovimiento(Tipo);
    return codigo.isEmpty() ? Tipo : codigo;
}

bool enConjunto(const QString &Tipo, std::initializer_list<const char *> Conjunto)
{
    const QString codigo = normalizado(Tipo);
    return std::any_of(Conjunto.begin(), Conjunto.end(),
                       [&](const char *c) { return codigo == QLatin1String(c); });
}

} // namespace modulo_almacen

QString CodigoTipoMovimiento(const QString &Texto)
{
    QString codigo;
    for (const TipoMovimientoAlmacen &tipo : kTiposMovimiento) {
        // There is no early exit, so the last match in table order wins: "Regularización de
        // Inventario" matches I, then R, and gives "R". The search is case-sensitive.
        if (Texto.contains(QString::fromUtf8(tipo.descripcion)))
            codigo = QString::fromLatin1(tipo.codigo);
    }
    return codigo;
}

bool EsMovimientoEntrada(const QString &Tipo)
{
    return modulo_almacen::enConjunto(
        Tipo, {"EC", "EDE", "EDF", "EDV", "EEX", "EI", "EOF", "ET", "I", "R"});
}

// Not the negation of EsMovimientoEntrada: the two sets split the 17 codes of kTiposMovimiento,
// but an unknown type is in neither.
bool EsMovimientoSalida(const QString &Tipo)
{
    return modulo_almacen::enConjunto(Tipo, {"SDC", "SDF", "SEX", "SI", "SOF", "ST", "SV"});
}

bool EsMovimientoCuentaProveedor(const QString &Tipo)
{
    return modulo_almacen::enConjunto(Tipo, {"EC", "EEX", "SDC", "SEX"});
}

bool EsMovimientoCuentaCliente(const QString &Tipo)
{
    return modulo_almacen::enConjunto(Tipo, {"EDF", "EDV", "EOF", "SOF", "SV"});
}

bool EsMovimientoValoradoAMedio(const QString &Tipo)
{
    return modulo_almacen::enConjunto(Tipo,
                                      {"EDE", "EDF", "EDV", "ET", "SEX", "SI", "SOF", "ST", "SV"});
}

bool EsMovimientoDefectuosas(const QString &Tipo)
{
    return modulo_almacen::enConjunto(Tipo, {"EDF"});
}

TMDAlmacen *TMDAlmacen::s_instancia = nullptr;

TMDAlmacen::TMDAlmacen(plat::Component *owner, SesionEmpresa &Sesion)
    : plat::Component(owner)
    , Parametros(new TOKTTable(this))
    , Articulo(new TOKTTable(this))
    , m_sesion(Sesion)
{
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos de almacén ya existe."));
    SetName(QStringLiteral("MDAlmacen"));
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetTableName(QStringLiteral("PARAALMA"));
    Articulo->SetName(QStringLiteral("Articulo"));
    Articulo->SetTableName(QStringLiteral("ARTICULO"));
    // Set before the tables open, so MDAlmacen() already answers during ModuloDatosCreate.
    s_instancia = this;
    // The numbering of movements and the write-back of a stock pass are the company database's
    // functions: given to the SQL layer before any connection writes one, whatever started the
    // module.
    movimientos_almacen::registrarNumeracionMovimientos();
    RegistrarFuncionRegeneracion();
    ModuloDatosCreate();
}

TMDAlmacen::~TMDAlmacen()
{
    // A second construction throws before registering itself, so the pointer still belongs to the
    // first instance.
    if (s_instancia == this)
        s_instancia = nullptr;
}

void TMDAlmacen::ModuloDatosCreate()
{
    DatosAperturaTablas::AbrirEIniciarTablaOK(*Parametros);
}

bool TMDAlmacen::TieneExtension(const QString &Metodo) const
{
    // The colons force a whole-name match: "Alta" is not found in ":AltaArticulo:". An empty name
    // would search for "::", hence the first test.
    return !Metodo.isEmpty() && ListaExtensiones.contains(u':' + Metodo + u':');
}

QString TMDAlmacen::ParametroAlmacen(const QString &Campo) const
{
    // A table the module's creation could not open is tried again here: parameters that cannot
    // be read are never taken for switches left off (the opening has said why).
    if (!Parametros->Active() && !DatosAperturaTablas::AbrirEIniciarTablaOK(*Parametros))
        throw plat::SilentAbort();
    if (Parametros->IsEmpty())
        return QString();
    // An unknown field reads as empty text, just like a missing row, so ParametroActivo takes both
    // as off.
    const plat::Field *campo = Parametros->FindField(Campo);
    return campo ? campo->AsString() : QString();
}

bool TMDAlmacen::ParametroActivo(const QString &Campo) const
{
    // The comparison is exact: "si" or "SI " counts as off.
    return ParametroAlmacen(Campo) == QLatin1String("SI");
}

QString TMDAlmacen::CodigoAlmacenSalida(int CodigoCliente, const QString &CodigoArticulo)
{
    Q_UNUSED(CodigoCliente);
    if (!ParametroActivo(QStringLiteral("ControlAlmacenes")))
        return QString();
    // An article table that cannot be opened has been told: its warehouse is not guessed.
    if (!DatosAperturaTablas::AbrirEIniciarTablaOK(*Articulo))
        throw plat::SilentAbort();
    QString almacen;
    // The search moves the cursor of the shared Articulo table, so callers must not count on its
    // current row afterwards.
    if (Articulo->FindKey(QVariantList{CodigoArticulo}))
        almacen = Articulo->FieldByName(QStringLiteral("CodigoAlmacen"))->AsString().trimmed();
    // An unknown article and a code of blanks alone both fall back to the general exit warehouse.
    if (almacen.isEmpty())
        almacen = ParametroAlmacen(QStringLiteral("AlmacenSalida"));
    return almacen;
}

namespace {
TMDAlmacen::CosteUnitarioOrden &costeUnitarioOrden()
{
    // Built on first use and independent of the instance, so a function can be installed before
    // the module exists.
    static TMDAlmacen::CosteUnitarioOrden coste;
    return coste;
}
} // namespace

void TMDAlmacen::InstalarCosteUnitarioOrden(CosteUnitarioOrden Coste)
{
    costeUnitarioOrden() = std::move(Coste);
}

const TMDAlmacen::CosteUnitarioOrden &TMDAlmacen::CosteUnitarioOrdenInstalado()
{
    // Test the function before calling it: an empty std::function throws. The reference also sees
    // later installations.
    return costeUnitarioOrden();
}

TMDAlmacen &MDAlmacen()
{
    if (!TMDAlmacen::Instancia())
        throw plat::Error(QStringLiteral("El módulo de datos de almacén no existe."));
    return *TMDAlmacen::Instancia();
}
