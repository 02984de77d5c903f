// Tax percentages and commissions of sales and purchase lines. They read only; a failed read
// reaches the caller, never a percentage or a commission of 0.
#include "modulo_almacen.h"

#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/referencias_documento.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/parametros_generales.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "sql/connection.h"

#include <array>
#include <optional>

namespace impuestos_almacen {

// The tax modality of a customer (CLIENTE) or supplier (PROVEEDR); none when the account does
// not exist.
std::optional<QString> modalidadCuenta(const char *Tabla, int Codigo)
{
    // The table name is put into the text because SQL cannot bind an identifier; the callers here
    // pass only the literals CLIENTE and PROVEEDR. The code itself stays a bound parameter.
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT ModalidadIVA FROM %1 WHERE Codigo = ?").arg(QLatin1String(Tabla)),
        {Codigo});
    if (r.rowCount() == 0)
        return std::nullopt;
    // A NULL modality comes out as empty text, which is still an existing account: it matches no
    // known modality, so the percentage ends up 0.
    return r.value(0, 0).toString().trimmed();
}

// The article's two tax types (0 when not a number); none when the article does not exist.
struct TiposIVA
{
    int normal = 0;
    int alternativo = 0;
};

std::optional<TiposIVA> tiposArticulo(const QString &CodigoArticulo)
{
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT TipoIVA, TipoIVAAlternativo FROM ARTICULO WHERE Codigo = ?"),
        {CodigoArticulo});
    if (r.rowCount() == 0)
        return std::nullopt;
    TiposIVA tipos;
    // toInt() gives 0 for NULL or text that is no number. Type 0 is a valid index of the
    // percentage tables, so such an article takes the percentage of type 0 and not the fixed types
    // used for an article that does not exist.
    tipos.normal = r.value(0, 0).toInt();
    tipos.alternativo = r.value(0, 1).toInt();
    return tipos;
}

// The modality that applies: the series' when it names one other than "S/Cuenta"; otherwise
// the account's, read only then (none when the account does not exist).
struct Modalidad
{
    QString texto;
    // Kept beside the text because the same word counts differently by origin: "IVA Incluido" is
    // taxed as normal only when it comes from the series.
    bool deSerie = false;
    bool hay = false;
};

Modalidad modalidadAplicable(const QString &ModalidadIVASerie, const char *Tabla, int Codigo)
{
    const QString serie = ModalidadIVASerie.trimmed();
    // The comparison is exact after trimming. Any other text from the series wins, even one no
    // caller recognises, and then the account is not read and the percentage is 0.
    if (!serie.isEmpty() && serie != QLatin1String("S/Cuenta"))
        return {serie, true, true};
    const std::optional<QString> cuenta = modalidadCuenta(Tabla, Codigo);
    return {cuenta.value_or(QString()), false, cuenta.has_value()};
}

bool esNormal(const QString &m)
{
    return m == QLatin1String("Normal") || m == QLatin1String("Normal+Rgo");
}

bool esAlternativo(const QString &m)
{
    return m == QLatin1String("Alternativo") || m == QLatin1String("Alternativo+Rgo");
}

// The percentage of a tax type; a type outside the table is warned about and gives 0.
double porcentaje(const std::array<double, 6> &Tabla, int Tipo, const QString &Origen)
{
    // The range is tested on the signed value, before the cast to size_t, which would turn -1 into
    // a huge index. With six entries, type 5 is the last accepted; type 6 warns and gives 0.
    if (Tipo < 0 || Tipo >= int(Tabla.size())) {
        MensajeAviso(QStringLiteral("El tipo de IVA %1 %2 no es válido: debe estar entre 0 y 5. "
                                    "Se toma un porcentaje 0.")
                         .arg(Tipo)
                         .arg(Origen));
        return 0;
    }
    return Tabla[size_t(Tipo)];
}

double porcentajeIVA(int Tipo, const QString &Origen)
{
    return porcentaje(PorcentajeIVA(), Tipo, Origen);
}

double porcentajeRgo(int Tipo, const QString &Origen)
{
    return porcentaje(PorcentajeRgo(), Tipo, Origen);
}

QString delArticulo(const QString &CodigoArticulo)
{
    return QStringLiteral("del artículo ") + CodigoArticulo;
}

// A field of the company's general parameters as text; empty when they are not open.
QString parametroGeneral(const QString &Campo)
{
    TOKTTable &parametros = ParamGenerales();
    if (!parametros.Active() || parametros.IsEmpty())
        return QString();
    // A field missing from the table also gives empty text, so callers cannot tell it from a blank
    // one and must bring their own default.
    const plat::Field *campo = parametros.FindField(Campo);
    return campo ? campo->AsString().trimmed() : QString();
}

bool esReferencia(const QString &CodigoArticulo)
{
    return EsReferenciaOF(CodigoArticulo) || EsReferenciaUC(CodigoArticulo) ||
           EsReferenciaUE(CodigoArticulo);
}

} // namespace impuestos_almacen

// Settles the modality first and reads the article only if that modality is taxed. For an article
// with types 1 and 3, "Normal" takes the percentage of type 1 and "Alternativo+Rgo" that of type
// 3; the surcharge itself comes from PorcentajeRgoVenta.
double TMDAlmacen::PorcentajeIVAVenta(int CodigoCliente, const QString &CodigoArticulo,
                                      const QString &ModalidadIVASerie)
{
    using namespace impuestos_almacen;
    const Modalidad m = modalidadAplicable(ModalidadIVASerie, "CLIENTE", CodigoCliente);
    if (!m.hay)
        return 0;
    const bool normal =
        esNormal(m.texto) || (m.deSerie && m.texto == QLatin1String("IVA Incluido"));
    if (!normal && !esAlternativo(m.texto))
        return 0;
    const std::optional<TiposIVA> tipos = tiposArticulo(CodigoArticulo);
    // Only a missing article falls back to type 1 for a normal modality or type 2 for an
    // alternative one; an existing article keeps its own types, even 0.
    if (!tipos)
        return porcentajeIVA(normal ? 1 : 2, delArticulo(CodigoArticulo));
    return porcentajeIVA(normal ? tipos->normal : tipos->alternativo, delArticulo(CodigoArticulo));
}

// Only the two "+Rgo" modalities carry a surcharge here, whether they come from the series or the
// customer; plain "Normal", "Alternativo" and "IVA Incluido" give 0 without reading the article.
double TMDAlmacen::PorcentajeRgoVenta(int CodigoCliente, const QString &CodigoArticulo,
                                      const QString &ModalidadIVASerie)
{
    using namespace impuestos_almacen;
    const Modalidad m = modalidadAplicable(ModalidadIVASerie, "CLIENTE", CodigoCliente);
    const bool normal = m.texto == QLatin1String("Normal+Rgo");
    if (!m.hay || (!normal && m.texto != QLatin1String("Alternativo+Rgo")))
        return 0;
    const std::optional<TiposIVA> tipos = tiposArticulo(CodigoArticulo);
    if (!tipos)
        return porcentajeRgo(normal ? 1 : 2, delArticulo(CodigoArticulo));
    return porcentajeRgo(normal ? tipos->normal : tipos->alternativo, delArticulo(CodigoArticulo));
}

// Carriage has a single tax type, taken from the general parameters, so normal and alternative
// modalities give the same percentage; the modality only decides whether there is tax at all.
double TMDAlmacen::PorcentajeIVAPortes(int CodigoCliente, const QString &ModalidadIVASerie)
{
    using namespace impuestos_almacen;
    const Modalidad m = modalidadAplicable(ModalidadIVASerie, "CLIENTE", CodigoCliente);
    if (!m.hay)
        return 0;
    if (!esNormal(m.texto) && !esAlternativo(m.texto) &&
        !(m.deSerie && m.texto == QLatin1String("IVA Incluido")))
        return 0;
    // Empty text converts to 0, so with the parameters closed or the field blank the percentage is
    // that of type 0, with no warning.
    return porcentajeIVA(parametroGeneral(QStringLiteral("TipoIVAPortesVenta")).toInt(),
                         QStringLiteral("de los portes de venta"));
}

// Uses the same parameter as PorcentajeIVAPortes, looked up in the surcharge table, so both
// percentages of a document's carriage belong to one type.
double TMDAlmacen::PorcentajeRgoPortes(int CodigoCliente, const QString &ModalidadIVASerie)
{
    using namespace impuestos_almacen;
    const Modalidad m = modalidadAplicable(ModalidadIVASerie, "CLIENTE", CodigoCliente);
    if (!m.hay ||
        (m.texto != QLatin1String("Normal+Rgo") && m.texto != QLatin1String("Alternativo+Rgo")))
        return 0;
    return porcentajeRgo(parametroGeneral(QStringLiteral("TipoIVAPortesVenta")).toInt(),
                         QStringLiteral("de los portes de venta"));
}

double TMDAlmacen::PorcentajeIVACompra(int CodigoProveedor, const QString &CodigoArticulo,
                                       const QString &ModalidadIVASerie)
{
    using namespace impuestos_almacen;
    const Modalidad m = modalidadAplicable(ModalidadIVASerie, "PROVEEDR", CodigoProveedor);
    // A document reference skips the ARTICULO query and joins the unknown articles in the branch
    // below.
    const std::optional<TiposIVA> tipos =
        esReferencia(CodigoArticulo) ? std::nullopt : tiposArticulo(CodigoArticulo);
    // This branch comes before the test of m.hay, which is harmless: without an account the
    // modality is empty, matches neither group and gives 0.
    if (!tipos) {
        // A document reference or an unknown article: the fixed types 1 and 2.
        if (esNormal(m.texto))
            return porcentajeIVA(1, delArticulo(CodigoArticulo));
        if (esAlternativo(m.texto))
            return porcentajeIVA(2, delArticulo(CodigoArticulo));
        return 0;
    }
    if (!m.hay)
        return 0;
    const bool normal =
        esNormal(m.texto) || (m.deSerie && m.texto == QLatin1String("IVA Incluido"));
    if (!normal && !esAlternativo(m.texto))
        return 0;
    return porcentajeIVA(normal ? tipos->normal : tipos->alternativo, delArticulo(CodigoArticulo));
}

// The origin of the modality changes the rule. For an article with normal type 3, "Normal" from
// the series gives the surcharge of type 1, while from the supplier it gives 0 and only
// "Normal+Rgo" gives the surcharge of type 3.
double TMDAlmacen::PorcentajeRgoCompra(int CodigoProveedor, const QString &CodigoArticulo,
                                       const QString &ModalidadIVASerie)
{
    using namespace impuestos_almacen;
    const Modalidad m = modalidadAplicable(ModalidadIVASerie, "PROVEEDR", CodigoProveedor);
    // Returns in every case, so the article's own types count only for a modality taken from the
    // supplier.
    if (m.deSerie) {
        // A series' modality gives the surcharge of the fixed types, with or without "+Rgo".
        if (esNormal(m.texto))
            return porcentajeRgo(1, delArticulo(CodigoArticulo));
        if (esAlternativo(m.texto))
            return porcentajeRgo(2, delArticulo(CodigoArticulo));
        return 0;
    }
    const bool normal = m.texto == QLatin1String("Normal+Rgo");
    if (!m.hay || (!normal && m.texto != QLatin1String("Alternativo+Rgo")))
        return 0;
    const std::optional<TiposIVA> tipos =
        esReferencia(CodigoArticulo) ? std::nullopt : tiposArticulo(CodigoArticulo);
    if (!tipos)
        return porcentajeRgo(normal ? 1 : 2, delArticulo(CodigoArticulo));
    return porcentajeRgo(normal ? tipos->normal : tipos->alternativo, delArticulo(CodigoArticulo));
}

// Takes the first text that is not empty: the article's, then the general parameter, then
// "Porcentaje". An unknown article and a blank field are treated alike, and the result is never
// empty.
QString TMDAlmacen::TipoComisionVenta(const QString &CodigoArticulo)
{
    using namespace impuestos_almacen;
    QString tipo;
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TipoComision FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo});
    if (r.rowCount() > 0)
        tipo = r.value(0, 0).toString().trimmed();
    if (tipo.isEmpty())
        tipo = parametroGeneral(QStringLiteral("TipoComision"));
    return tipo.isEmpty() ? QStringLiteral("Porcentaje") : tipo;
}

// Works out the agent's commission first and then lets the customer's specification override it,
// so the specification is looked up even when the agent has a commission.
double TMDAlmacen::ComisionVenta(int CodigoCliente, int CodigoAgente, const QString &CodigoArticulo,
                                 double Cantidad, plat::DateTime Fecha)
{
    using namespace impuestos_almacen;
    double comision = 0;
    // The agent's commission in the commission table numbered as the customer's tariff.
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT co.Comision FROM COMISION co INNER JOIN AGENTE ag ON "
                       "co.CodigoAgente = ag.Codigo INNER JOIN CLIENTE cl ON "
                       "co.NumeroComision = cl.Tarifa WHERE ag.Codigo = ? AND cl.Codigo = ?"),
        {CodigoAgente, CodigoCliente});
    // Without a matching row, or with a NULL commission, the 0 set above stands until the
    // specification is checked.
    if (r.rowCount() > 0 && !r.value(0, 0).isNull())
        comision = r.value(0, 0).toDouble();
    // A commission stated by the customer's price specification of the article (for the date
    // and quantity, in the company's currency) replaces the agent's.
    const QVariantList especificacion =
        MirarEspecificacionRangoCliente(CodigoCliente, CodigoArticulo, Fecha, Cantidad, 1).toList();
    // QList::value() gives an invalid QVariant past the end, which converts to 0, so a short or
    // empty list is harmless. A 0 counts as not stated: with an agent's commission of 5, a
    // specification of 3 gives 3 and one of 0 leaves 5.
    const double especificada = especificacion.value(4).toDouble();
    if (especificacion.size() > 4 && especificada != 0)
        comision = especificada;
    return comision;
}
