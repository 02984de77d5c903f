#pragma once

// What the transfers of marks into work reports (modulo_presencia_traspaso.cpp) and into
// production reports (modulo_presencia_produccion.cpp) share: the statements on the marks, the
// operator and the process centre, reading one mark's row, the tables they open and the numbers
// of their option texts.
#include "marcaje.h"

#include "common/numeros_fechas.h"
#include "common/opciones.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/apertura_tablas.h"

#include "base/regional.h"
#include "sql/connection.h"
#include "sql/result.h"

#include <QString>
#include <QVariantList>

namespace traspaso_marcas {

inline const QString kSentenciaOperario =
    QStringLiteral("SELECT Codigo, TarifaHoraria FROM OPERARIO WHERE Codigo = ?");
inline const QString kSentenciaProceso =
    QStringLiteral("SELECT TarifaCTS FROM PROCESO WHERE Codigo = ?");
inline const QString kSentenciaTraspasado =
    QStringLiteral("UPDATE MARCAJE SET TraspasadoProduccion = 'SI' WHERE Numero = ?");
inline const QString kSentenciaBorrado = QStringLiteral("DELETE FROM MARCAJE WHERE Numero = ?");
inline const QString kParteNoRegistrado = QStringLiteral("¡Parte no registrado!. Motivo: ");

// The mark Numero as Sentencia (one "?" for the number) reads it, its columns by name; false
// when there is no such mark.
inline bool leerFilaMarca(const QString &Sentencia, int Numero, marcajes::Marcaje &Marca)
{
    const plat::sql::Result r = Sesion().Conexion().execute(Sentencia, {Numero});
    if (r.rowCount() == 0)
        return false;
    Marca = marcajes::marcajeDe(r, 0);
    return true;
}

// The tables a transfer stands on, opened the first time and then kept open: it reads and
// writes through statements of its own, so their rows and ranges are of no concern to it, and
// opening them again in a known state would read them again at every finish.
inline bool tablaAbierta(TOKTTable &Tabla)
{
    return Tabla.Active() || DatosAperturaTablas::AbrirEIniciarTablaOK(Tabla);
}

// A number of an option text read with the Spanish settings; Defecto when missing or not one.
inline double numeroOpcion(const QString &Nombre, const QString &Parametros, double Defecto)
{
    double valor = 0;
    const QString texto = GetValorOpcion(Nombre, Parametros).trimmed();
    if (texto.isEmpty() || !plat::regional::tryStrToFloat(texto, valor))
        return Defecto;
    return ValorFloatValido(valor, Defecto);
}

} // namespace traspaso_marcas
