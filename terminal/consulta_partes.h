#pragma once

#include "base/datetime.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QTableWidget;
class TfZULTPRIN;

// The consultation of a day's work reports at the Terminal (F12): by process centre, picked from
// a list, or by operator. Only shows; nothing is written.
void ConsultaPartesOT(TfZULTPRIN &Terminal);

// The PARTEF rows of the date Fecha whose column Columna ("CodigoOperario" or "CodigoProceso")
// holds Valor, ordered by start time, as lines of the list: operator|start|end|centre|centre's
// description|order|order's description|time. Times show without a date; a report without an
// order, or whose order or centre is gone (a stop, a report on a centre alone), is listed with
// those values empty. Valor is bound, never written into the statement.
QStringList FilasPartesDia(const QString &Columna, const QVariant &Valor, plat::DateTime Fecha);

// The list dialog the Terminal's tools show their rows in: Parametros as the suite's list
// maintenance reads them (Titulo, Formato, Modo, NumeroCampos, DefinicionCampos), Datos one row a
// line with "|" between fields. In "Consulta" mode it answers the chosen row, or empty when
// abandoned. Replaceable: until the suite's list maintenance is installed, a plain read-only list
// of our own (DialogoListaTerminal) answers.
using ListaTerminalFn = std::function<QString(const QString &Parametros, const QString &Datos)>;
ListaTerminalFn &ListaTerminal();

// The plain list: one column per defined field, one row per line of Datos, whole-row selection.
class DialogoListaTerminal : public QDialog
{
    Q_OBJECT

public:
    DialogoListaTerminal(const QString &Parametros, const QString &Datos,
                         QWidget *parent = nullptr);

    QTableWidget *Rejilla = nullptr;
    // The row chosen (fields joined by "|"), empty without one.
    QString FilaElegida() const;

private:
    QStringList m_filas;
};
