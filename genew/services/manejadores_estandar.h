#pragma once

#include "datamodule/herramientas_manejadores.h"

#include <QString>
#include <QStringList>
#include <QStyle>
#include <QVariant>

#include <functional>

class ColumnaRejilla;
class QObject;
class QPainter;
class QRect;
class QWidget;
class TOKTDBGrid;
namespace plat {
class DataSet;
class Field;
class Form;
} // namespace plat

// The page-header band of a listing, as the listing form keeps it between pages: the restrictions
// memo and the band's labels with their design tops. ManejadoresEstandar::PageHeaderBeforePrint
// moves them for the page about to print. Heights and tops are pixels at the design's scale.
struct CabeceraListado
{
    // Kept by the listing form.
    QString MemoRestricciones;            // the restrictions text (may be empty)
    int AlturaDisenoBanda = 0;            // the band's height as designed
    QStringList TopsDisenoEtiquetas;      // lines "label name=design top"
    bool Apaisado = false;                // the report page is landscape
    bool RestriccionesPendientes = false; // the restrictions are still to print (first page)

    // What the band prints with: the memo enabled and its height, the band's height and the
    // labels' tops as lines "label name=top", in the order of TopsDisenoEtiquetas.
    bool MemoHabilitado = false;
    int AlturaMemo = 0;
    int AlturaBanda = 0;
    QStringList TopsEtiquetas;
};

// The framework's standard data-set, grid, drawing and form handlers that use nothing of the
// services form (manejadores_estandar.cpp); the deletion check and the memo cells' drawing are
// TfGENEINIC's. The dialogs they open come from HerramientasManejadores() and
// HerramientasTeclas(); a post they stop ends with plat::SilentAbort, which the data set passes
// on without a message.
class ManejadoresEstandar
{
public:
    // Before a post every Null field of a text type becomes "", of an integer, small-integer or
    // float type 0, of a date-time type the zero date; a field that refuses keeps Null.
    static void DataSetBeforePostStandard(plat::DataSet &DataSet);
    // After a post (InicioAplicacion moves to now), except for the owner "fFACTFAC3" and for
    // tables of the general database: the user fields are shown when the general parameter
    // SolicitarCamposUsuario is "SI"; and for a table, while ResponsabilidadDocumentalActivada
    // is on, the document responsibility is asked when RESPDOC has no row for its key. A failed
    // statement reaches the caller.
    static void DataSetAfterPostStandard(plat::DataSet &DataSet);
    // The print-control rule of a table from ControlImpresionGeneral: "Ninguno" when that is
    // empty; the parameter itself without "Por Impreso"; with it, the ControlImpresion of the
    // format (IMPRESO) of the table's latest print, "Ninguno" when none was printed, and for
    // "Por Defecto" the parameter's text between "(" and ")".
    static QString GetControlImpresionEfectivo(const QString &NombreTabla);
    // While the record-documents form "fGENEDOCE" is open, the owner form's published
    // "DocumentacionElectronica1Click" runs with its DocumentacionElectronica1.
    static void TablaAfterScroll(plat::DataSet &DataSet);
    // Frees the popup components ConfigurarForm made; when data sets the form owns are in edit,
    // insert or set-key state, asks whether to cancel them (default "NO"): "SI" cancels each,
    // otherwise each is posted when its first field is not empty and cancelled when it is.
    // CanClose is left as it was.
    static void FormCloseQueryStandard(plat::Form &Sender, bool &CanClose);
    // Filters the grid's data set by the value of a column; true when a filter was applied.
    // Sender's name picks the operator ("FiltrarRegistrosporValorIgualA" =,
    // "FiltrarRegistrosporContieneA" LIKE on text fields only, "FiltrarRegistrosporValorDesde"
    // >=, any other <=); the field is "Campo=" of Opciones, else one picked among the grid's
    // columns when it selects whole rows, else the selected column's. The condition is added
    // with " AND " to a table's FiltroUsuario (another data set's Filter), every value as an
    // SQL literal with its quotes doubled. A float value matches within half a unit of the
    // last decimal its column keeps (the typed value's decimals when the column does not say).
    // A failure is warned about, the previous filter restored, and the answer is false.
    static bool FiltrarRegistrosporValorClick(QObject *Sender, TOKTDBGrid &DBGrid,
                                              const QString &Opciones = QString());
    // An owner-drawn combo box's or list's item: the rectangle filled, the item's text
    // translated (DatosIdioma::GetCamposIdioma) at its left and top. Other controls: nothing.
    static void OnDrawItemStandard(QWidget &Control, QPainter &Canvas, int Index, const QRect &Rect,
                                   QStyle::State State);
    // The form's published "FormResize" runs with its active control; a minimised form is
    // repainted.
    static void OnFormResize(plat::Form &Sender);
    // An edit's search: the table kept for the control
    // (DatosServiciosFormularios::GetTablaBusqueda; a control named "...OPERARIO..." keeps it under
    // "PROGRAM.name"), chosen now when there is none; the search's answer becomes the edit's text
    // ("TEXTO": the stored text of that code). "Ninguna" never searches.
    static void OnDblClick(QWidget &Sender);
    // The field's float (0 when infinite or not a number) with its DisplayFormat, else with
    // PlantillaEstandar.
    static void OnGetTextFloat(plat::Field &Sender, QString &Text, bool DisplayText);
    // The page header of a listing before it prints (manejadores_estandar.h): while the
    // restrictions are still to print, the memo (headed "RESTRICCIONES Y OPCIONES DEL
    // LISTADO: ") is enabled, the band grows by its height and every label but
    // "TituloNombreEmpresa" moves down by it; otherwise the design height and tops. The memo's
    // height is 15 scaled pixels for each 240 characters (landscape) or 150 (portrait) begun,
    // 30 at least. The flag is cleared. PrintBand is left as it is.
    static void PageHeaderBeforePrint(CabeceraListado &Cabecera, bool &PrintBand);
};
