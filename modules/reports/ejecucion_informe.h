#pragma once

#include "definicion_informe.h"

class TfGENELPRO;

// A custom report's run handed to the listing: the listing's settings from the report's
// definition, over the rows its SQL gave (the listing's DataSet, set before). In the card layout
// no column is hidden and neither totals nor groups are passed; in the column layout the widths go
// as stored, the sums and the groups by their result fields' names, and every field whose width is
// -1 (a group column) is tagged hidden. The title is the report's name.
void AjustarListadoInforme(TfGENELPRO &Listado, const QString &NombreInforme,
                           const DefinicionInforme &Definicion, bool ListarSoloTotales);
