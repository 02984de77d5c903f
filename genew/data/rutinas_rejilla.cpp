// Routines over the grids and data-aware controls of a form.
#include "rutinas_rejilla.h"

#include "grid.h"

#include "common/campos_no_visibles.h"
#include "common/metodos_publicados.h"
#include "common/valores_servicios.h"

#include "base/component.h"
#include "dataset/dataset.h"

#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace rutinas_rejilla {

// The text of a published property read by name; empty when the object lacks it.
QString textoPropiedad(QObject *Objeto, const QString &Propiedad)
{
    // An absent property and an empty one give the same result, so callers that need the
    // difference ask TienePropiedad themselves.
    return TienePropiedad(Objeto, Propiedad) ? GetValorPropiedad(Objeto, Propiedad).toString()
                                             : QString();
}

// A printable label of a report (see the header: recognised by its published properties).
bool esEtiquetaInforme(QObject *Objeto)
{
    // Expression alone is enough, even on a widget; the rule below is for objects that are not
    // widgets.
    if (TienePropiedad(Objeto, QStringLiteral("Expression")))
        return true;
    return !Objeto->isWidgetType() && TienePropiedad(Objeto, QStringLiteral("Enabled")) &&
           (TienePropiedad(Objeto, QStringLiteral("DataField")) ||
            TienePropiedad(Objeto, QStringLiteral("Caption")));
}

// Widgets are disabled through Qt; any other object has its Enabled property written by name.
void deshabilitar(QObject *Objeto)
{
    if (auto *control = qobject_cast<QWidget *>(Objeto))
        control->setEnabled(false);
    else
        SetValorPropiedad(Objeto, QStringLiteral("Enabled"), false);
}

} // namespace rutinas_rejilla

// A component is not done with at its first match: a widget that publishes both DataField and
// Expression can be hidden and also disabled.
void OcultarCamposNoVisiblesUsuario(plat::Component &Form)
{
    using namespace rutinas_rejilla;
    if (Servicios().CamposNoVisiblesUsuario.isEmpty())
        return;
    for (int i = 0; i < Form.ComponentCount(); ++i) {
        plat::Component *componente = Form.Components(i);
        QObject *objeto = componente->AsQObject();
        // The tests read properties through QObject, so a component without one is passed over.
        if (!objeto)
            continue;
        const QString campo = textoPropiedad(objeto, QStringLiteral("DataField"));
        // The explicit property test keeps a control without DataField, whose campo is empty, from
        // being judged by an empty name.
        if (auto *control = qobject_cast<QWidget *>(objeto);
            control && TienePropiedad(objeto, QStringLiteral("DataField")) &&
            EsCampoNoVisibleUsuario(campo))
            control->setVisible(false);
        if (auto *rejilla = dynamic_cast<TOKTDBGrid *>(componente)) {
            ColumnasRejilla &columnas = rejilla->Columns();
            for (int c = 0; c < columnas.Count(); ++c) {
                if (EsCampoNoVisibleUsuario(columnas[c]->FieldName()))
                    columnas[c]->SetVisible(false);
            }
        }
        if (esEtiquetaInforme(objeto) &&
            (EsCampoNoVisibleUsuario(campo) ||
             EsCampoNoVisibleUsuario(textoPropiedad(objeto, QStringLiteral("Expression"))) ||
             EsCampoNoVisibleUsuario(componente->Name())))
            deshabilitar(objeto);
    }
}

void OcultarColumnaGrid(const QString &NombreCampo, TOKTDBGrid &Grid)
{
    for (int i = 0; i < Grid.Columns().Count(); ++i) {
        ColumnaRejilla *columna = Grid.Columns().Items(i);
        if (columna->FieldName() == NombreCampo) {
            columna->SetVisible(false);
            return;
        }
    }
}

// Gives all the spare width to the last visible column: in an area of 500 with visible columns of
// 100, 150 and 200, 50 is left over and the last one becomes 250.
void AjustarUltimaColumnaGrid(TOKTDBGrid &Grid, const QString &Opciones)
{
    const ColumnasRejilla &columnas = Grid.Columns();
    if (columnas.Count() == 0)
        return;
    // A grid with no data set at all is still adjusted; only an attached one that is closed stops
    // here.
    if (const plat::DataSet *datos = Grid.DataSet(); datos && !datos->Active())
        return;
    // The columns fill the view's area, which leaves out the row indicator and a scroll bar
    // that is showing.
    int ancho = Grid.viewport()->width();
    // A bar that is showing is already outside the viewport's width, so subtracting it again would
    // leave a gap.
    if (Opciones.contains(QStringLiteral("AjustarScrollBar")) &&
        !Grid.verticalScrollBar()->isVisible())
        ancho -= Grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &Grid);
    int ocupado = 0;
    ColumnaRejilla *ultima = nullptr;
    for (int i = 0; i < columnas.Count(); ++i) {
        if (columnas.Items(i)->Visible()) {
            ocupado += columnas.Items(i)->Width();
            ultima = columnas.Items(i);
        }
    }
    // ultima stays null when no column is visible. Without the width test, columns wider than the
    // area would make the last one shrink.
    if (ultima && ocupado < ancho)
        ultima->SetWidth(ultima->Width() + ancho - ocupado);
}
