#pragma once

#include <QList>
#include <QString>

class QWidget;
namespace plat {
class DataSet;
}

// The restrictions block of a listing: a line of small text under the logo of the first page
// that says how the records were chosen. Its parts are made here; the listing keeps the text
// of its own run (never a reference into a form that may be gone).

// One row of the listing designer's range grid: a field and its bounds.
struct RangoRestriccion
{
    QString Campo;
    QString Desde;
    QString Hasta;
};

// The designer's part of the block: "Desde <field>: <from>, Hasta <field>: <to>, " for every
// range with a bound, then " Filtros: " and the filter text when there is one.
QString TextoRestriccionesDisenador(const QList<RangoRestriccion> &Rangos, const QString &Filtros);

// The values of a form's controls in tab order: enabled edit boxes and combo boxes as
// "<Separated Name>: <text>, ", enabled and ticked check boxes and radio buttons as
// "<caption>, "; a control named "VisualizacionPrevia" is left out. Then the analysis-group
// ranges when the form owns a "pbRangoGruposAnalisis" button.
QString TextoRestriccionesFormulario(QWidget &Formulario);

// The analysis-group ranges (lines "category|from|to"): "Desde <Category>: <from>, Hasta
// <Category>: <to>, " for every line with a bound.
QString TextoRangosGruposAnalisis(const QString &Rangos);

// The block's text for a run over Datos: the statement of a query (not the user queries' own
// "QryConsultasSQL") with its filter, else what the calling form gave; then the designer's part.
// Line breaks and the word "Edit" are taken out.
QString TextoRestriccionesListado(const plat::DataSet *Datos, const QString &TextoFormulario,
                                  const QString &TextoDisenador);

// The active window of the program's work area when it is not the listing designer; nullptr
// when there is none.
QWidget *FormularioLlamadaListado();
