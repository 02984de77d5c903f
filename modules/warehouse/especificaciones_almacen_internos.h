#pragma once

// What the price look-ups of especificaciones_almacen.cpp and tarifas_almacen.cpp share: one
// row read by a bound statement, with its values by column name and the overlay rule of the
// specification tables.
#include "sql/result.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace plat::sql {
class Connection;
}

namespace especificaciones_almacen {

// A field of the company's general parameters as text; empty when they are not open.
QString parametroGeneral(const QString &Campo);

// The first row of a statement (or none). Columns are found without regard to case.
class Fila
{
public:
    Fila() = default;
    explicit Fila(plat::sql::Result Resultado)
        : m_resultado(std::move(Resultado))
    {}

    bool hay() const { return m_resultado.rowCount() > 0; }
    bool tiene(const QString &Campo) const { return m_resultado.columnIndex(Campo) >= 0; }
    // Numbers, dates and texts keep their type; a NULL is an invalid QVariant. None without
    // a row or the column.
    QVariant valor(const QString &Campo) const;
    QString texto(const QString &Campo) const;
    double numero(const QString &Campo) const;
    // The column holds numbers or date-times (integer, floating point, date-time).
    bool esNumerica(const QString &Campo) const;

private:
    plat::sql::Result m_resultado;
};

// The first row of Sql run with Valores on the company connection; a failed statement throws.
Fila leerFila(const QString &Sql, const QVariantList &Valores);

// The requested names of a list "A;B;C", up to the first empty one.
QStringList camposPedidos(const QString &Campos);

// A number read from a value: a number as it is, a date-time as its day count, a text as the
// Spanish notation; 0 for nothing.
double comoNumero(const QVariant &Valor);

// A number or date-time that is not Null and not zero (within 0.00001).
bool numeroDeclarado(const QVariant &Valor);

// The exchange rate of the currency of an account (CLIENTE or PROVEEDR); 0 when there is none.
double cambioCuenta(const char *Tabla, int Codigo);

} // namespace especificaciones_almacen
