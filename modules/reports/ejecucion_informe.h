#pragma once

#include "definicion_informe.h"

#include <QMap>

class TOKTQuery;
class TfGENELPRO;

// A custom report's run handed to the listing: the listing's settings from the report's
// definition, over the rows its SQL gave (the listing's DataSet, set before). In the card layout
// no column is hidden and neither totals nor groups are passed; in the column layout the widths go
// as stored, the sums and the groups by their result fields' names, and every field whose width is
// -1 (a group column) is tagged hidden. The title is the report's name.
void AjustarListadoInforme(TfGENELPRO &Listado, const QString &NombreInforme,
                           const DefinicionInforme &Definicion, bool ListarSoloTotales);

// Opens Consulta on the rows of a custom report's run: the SQL built from the definition for the
// engine in use (never a stored text; rows without a value sorted first, as SQL Server sorts
// them, on every engine), only to read, each variable bound with the value typed for
// its name (Valores, by name without its mark; a variable written again takes its first place's
// value; a list variable's values separated by ",", bound one by one). The value is bound whole,
// however long. Errors of the statement or of a value (plat::Error) reach the caller with the
// query closed.
void AbrirConsultaInforme(TOKTQuery &Consulta, const DefinicionInforme &Definicion,
                          const QMap<QString, QString> &Valores);
