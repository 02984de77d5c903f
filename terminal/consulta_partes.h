#pragma once

#include "base/datetime.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class TfZULTPRIN;

// The consultation of a day's work reports at the Terminal (F12): by process centre, picked from
// a list, or by operator. The centres and the reports are shown in the list maintenance dialog
// (MantenimientoLista) in its "Consulta" mode. Only shows; nothing is written.
void ConsultaPartesOT(TfZULTPRIN &Terminal);

// The PARTEF rows of the date Fecha whose column Columna ("CodigoOperario" or "CodigoProceso")
// holds Valor, ordered by start time, as lines of the list: operator|start|end|centre|centre's
// description|order|order's description|time, each value as row text (ValorATextoFila: a "|" or
// a line break inside it does not shift or split the row). Times show without a date; a report
// without an order, or whose order or centre is gone (a stop, a report on a centre alone), is
// listed with those values empty. Valor is bound, never written into the statement.
QStringList FilasPartesDia(const QString &Columna, const QVariant &Valor, plat::DateTime Fecha);
