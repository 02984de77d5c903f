#pragma once

#include <QString>

#include <functional>
#include <vector>

class TfZULTPRIN;

// The Terminal's presence, work and stop actions (formulario_terminal_acciones.cpp): they
// replace the form's built-in handlers of F1, F2, F3, F6, F7, F8, F9 and Shift+F6.
void InstalarAccionesTerminal(TfZULTPRIN &Terminal);

// An order/unit code split into its order and unit: at the first "-", else at the first "/"
// (the unit then ends at a further "/"), else characters 1 to 8 are the order and 9 to 28 the
// unit. Blanks around either part are dropped, and an order of digits loses its leading zeros,
// so a fixed-width code names the same order and unit as one typed by hand.
struct OrdenUnidadSeparada
{
    QString Orden;
    QString Unidad;
};
OrdenUnidadSeparada SepararOrdenUnidad(const QString &Codigo);

// A mark of the operator at the Terminal as the actions read it (texts trimmed, empty for null).
struct MarcaOperario
{
    int Numero = 0;
    QString Tipo;
    QString Incidencia;
    QString Orden;
    QString Unidad;
    QString Centro;
};
// The operator's recent marks: DiasHorizonte days back from the Terminal's date up to its date
// and time inclusive, in the order they were made (Fecha, Hora, Numero). None for an operator
// code that is not a whole number.
std::vector<MarcaOperario> MarcasRecientesOperario(const TfZULTPRIN &Terminal);

// The finish of a work started on a process centre alone, over several orders. It answers
// "OK" when its marks were written. It is FinalizarMultimarcaje (finalizacion_multiorden.h)
// unless replaced; an empty one makes the finish say it is not available.
std::function<QString(TfZULTPRIN &)> &FinalizacionMultiorden();
