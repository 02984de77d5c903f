#pragma once

#include "presencia_calculo.h"

#include "base/datetime.h"

#include <QVariant>

class TMDPresencia;
class TOKTTable;

namespace plat::sql {
class Connection;
class Result;
} // namespace plat::sql

// What the attendance computations read from the company's database, with bound values: the
// schedules, the marks and the parameters of the time accounting.
namespace presencia {

plat::sql::Connection &conexionEmpresa();

// The rows of a statement with bound values on the company's database. A table it names that
// the database lacks is created from the structure files, as the statement runner does, and
// the statement runs once more; any other failure is warned about and ends the action
// (plat::SilentAbort): a read that failed is never taken for an empty answer.
plat::sql::Result consultar(const QString &Sentencia, const QVariantList &Valores = {});

// Opens one of the module's tables (made from the structure files when missing) before the
// readers that need it. A table that cannot be opened has been told by the framework; the
// action ends there (plat::SilentAbort) rather than going on as if the table were empty.
void abrirTabla(TOKTTable &Tabla);

// Every HORARIO row by number.
Horarios leerHorarios(plat::sql::Connection &conexion);

// The columns of a mark, in the order marcasDe reads them.
QString columnasMarca();
// The marks of a result whose columns are columnasMarca().
QList<Marca> marcasDe(const plat::sql::Result &resultado);

// A date-time value of a row as a whole day, and as decimal hours of its time of day.
int dia(const QVariant &Fecha);
double horas(const QVariant &Hora);
plat::DateTime fecha(int Dia);

// The schedule data of a schedule, as a day that follows it has them.
DatosHorario datosDe(const Horario &horario);

// The rounding and break parameters of the module.
Redondeos redondeosDe(TMDPresencia &modulo);
bool paradaEsPresencia(TMDPresencia &modulo);
double numeroParametro(TMDPresencia &modulo, const char *Campo);

} // namespace presencia
