#pragma once

#include "presencia_calculo.h"

#include "base/datetime.h"

#include <QVariant>

class TMDPresencia;

namespace plat::sql {
class Connection;
class Result;
} // namespace plat::sql

// What the attendance computations read from the company's database, with bound values: the
// schedules, the marks and the parameters of the time accounting.
namespace presencia {

plat::sql::Connection &conexionEmpresa();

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
