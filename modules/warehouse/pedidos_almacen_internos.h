#pragma once

// What the order-book, order-line, supplier-side, detail-list and unit files of TMDAlmacen
// share: the company connection, the general parameters, numbers read from a result and the
// texts of the lists they hand on.
#include "modulo_almacen.h"

#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/parametros_generales.h"

#include "base/regional.h"
#include "dataset/field.h"
#include "sql/connection.h"

#include <QVariant>

namespace pedidos_almacen {

// A field of the company's general parameters as text; empty when they are not open.
inline QString parametroGeneral(const QString &Campo)
{
    TOKTTable &parametros = ParamGenerales();
    if (!parametros.Active() || parametros.IsEmpty())
        return QString();
    const plat::Field *campo = parametros.FindField(Campo);
    return campo ? campo->AsString().trimmed() : QString();
}

inline bool parametroGeneralSi(const char *Campo)
{
    return parametroGeneral(QLatin1String(Campo)) == QLatin1String("SI");
}

// The first column of the first row as a number; 0 without rows or for NULL.
inline double primerNumero(const plat::sql::Result &Resultado)
{
    if (Resultado.rowCount() == 0)
        return 0;
    const QVariant valor = Resultado.value(0, 0);
    return valor.isNull() ? 0 : valor.toDouble();
}

inline double numero(const QString &Sql, const QVariantList &Valores)
{
    return primerNumero(Sesion().Conexion().execute(Sql, Valores));
}

// A quantity as the lists write it: general format, "," as the decimal separator.
inline QString textoNumero(double Valor)
{
    return plat::regional::floatToStr(Valor);
}

// A list text's number ("," as the decimal separator); 0 when it is not one.
inline double numeroDeTexto(const QString &Texto)
{
    double valor = 0;
    return plat::regional::tryStrToFloat(Texto.trimmed(), valor) ? valor : 0;
}

// The column of LALBARAN that counts what was delivered: the second quantity when sales are
// counted in the alternative unit, orders are not, and the article has that unit.
QString columnaEntregada(const QString &CodigoArticulo);

// Sales-order lines of the article in state Estado still to deliver (ordered less delivered),
// listed "register/line;quantity"; Lista is emptied first.
double pendienteEnviarEnEstado(const QString &Estado, const QString &CodigoArticulo,
                               const TMDAlmacen::FiltroLineasPedido &Filtro, QString &Lista);

// The one number a company database function answers, given its arguments (0 for NULL).
double funcionServidor(const char *Funcion, const QVariantList &Argumentos);

// Amount rounded to the currency's decimals, then taken through the three cascaded discounts,
// rounded again after each.
double importeConDescuentos(double Base, int Decimales, double Dto1, double Dto2, double Dto3);

// The accepted amount of an offer line (Lineas and Cabeceras its line and header tables), from
// the accepted quantity: in the company currency when AlCambio, else in the offer's own.
double importeAceptado(const char *Lineas, const char *Cabeceras, int NumeroOferta, int Linea,
                       double Aceptada, bool AlCambio);

} // namespace pedidos_almacen
