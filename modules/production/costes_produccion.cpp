#include "modulo_produccion.h"

#include "base/errors.h"

// Replaced by the unit cost and the repricing of fabrication entries.

double TMDProduccion::CalculaPrecioCosteUnitarioDesglosado(int, int, double &, double &, double &,
                                                           plat::DateTime)
{
    throw plat::Error(QStringLiteral("CalculaPrecioCosteUnitarioDesglosado"));
}

double TMDProduccion::CalculaPrecioCosteUnitario(int NumeroOrden, int NumeroSecuencia,
                                                 plat::DateTime Fecha)
{
    double interno = 0, externo = 0, materiales = 0;
    return CalculaPrecioCosteUnitarioDesglosado(NumeroOrden, NumeroSecuencia, interno, externo,
                                                materiales, Fecha);
}

bool TMDProduccion::RecalculaEntradas(int, const QString &)
{
    throw plat::Error(QStringLiteral("RecalculaEntradas"));
}

bool TMDProduccion::RecalculaEntradasPosteriores(int, plat::DateTime, plat::DateTime)
{
    throw plat::Error(QStringLiteral("RecalculaEntradasPosteriores"));
}
