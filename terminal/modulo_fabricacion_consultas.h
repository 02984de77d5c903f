#pragma once

#include "base/datetime.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What the manufacturing data module's files share to read the company's database. Every
// statement runs through the general data module's runner on "Database"; a failure has been
// warned about by the runner and ends the action (plat::SilentAbort).
namespace modulo_fabricacion {

// The rows of a statement, values joined by "|".
QStringList filas(const QString &Sentencia);
// The first value of the first row; empty when there is none.
QString valor(const QString &Sentencia);
// That value read as a number (TextoANumero: 0 when empty).
double numero(const QString &Sentencia);
// That value read as a date and time with the regional settings: 0 when empty; a text that is
// not a date raises the conversion error.
plat::DateTime fecha(const QString &Sentencia);
// A date as the range conditions take it: its number of days.
QString fechaRango(plat::DateTime Fecha);

// The delivery-note lines of a list, one "note/line" a line (CR LF, LF or CR), each side a
// whole number (blanks around it allowed). A line without "/" is no delivery-note line; a line
// whose sides are not two whole numbers is left out, so that nothing but digits reaches a
// statement.
std::vector<std::pair<qint64, qint64>> lineasAlbaran(const QString &Lista);

} // namespace modulo_fabricacion
