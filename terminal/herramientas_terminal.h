#pragma once

class TfZULTPRIN;

// The Terminal's tools besides the clocking actions: its popup menu ("Parámetros de Captura",
// "Fecha y Hora Manual"), the consultation of reports (F12) and the work order's document (F11).
// The form's constructor installs them through Accion(key) and its actions.
void InstalarHerramientasTerminal(TfZULTPRIN &Terminal);

// "Fecha y Hora Manual": for a configurator only (anybody else is told by the rights check).
// When on, it goes off (the clock runs again, the Display purple); when off, a valid new date
// and time are asked and the Terminal's marks and clock keep to them (the Display red). The menu
// item's check mark follows.
void FechayHoraManualClick(TfZULTPRIN &Terminal);

// F11: asks an order that exists and is not closed, checks the user's right to the program
// "Listado de Ordenes de Trabajo" and prints the order's document through the work-order
// listing (that order alone, no preview). No operator is asked and no mark is written.
void EmitirDocumentoOT(TfZULTPRIN &Terminal);
// Asks the order for EmitirDocumentoOT into the Terminal's NumeroOrden; true when it can be
// printed.
bool PedirOrdenTrabajo(TfZULTPRIN &Terminal);
