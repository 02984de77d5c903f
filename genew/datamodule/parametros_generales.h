#pragma once

#include <QString>

#include <array>

class TOKTTable;

// The company's general parameters as the general data module holds them: its PARAGENE table and
// the VAT and surcharge rates read from it. Each reaches the module's instance (modulo_datos.h),
// which is made again on a change of company: take them afresh rather than keep them.

// PARAGENE, open on its record while a company is active. Throws plat::FatalError when the module
// does not exist.
TOKTTable &ParamGenerales();
// The text of PARAGENE's field Campo in its current record; empty while the module does not
// exist, while PARAGENE is not open and when it has no such field.
QString ParametroGeneral(const QString &Campo);
// VAT and equivalence-surcharge percentages: [0] is 0 (exempt), [1] to [5] are PARAGENE's Iva1 to
// Iva5 and Recargo1 to Recargo5. Throw plat::FatalError when the module does not exist.
const std::array<double, 6> &PorcentajeIVA();
const std::array<double, 6> &PorcentajeRgo();
