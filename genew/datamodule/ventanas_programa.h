#pragma once

#include <QString>

#include <functional>

class QPainter;
class QRect;
class QUrl;
class QWidget;
class TOKTTable;
namespace plat {
class DataSet;
} // namespace plat

// Program windows in the main form's MDI area, the programmable listing over any data set, the
// documents of a record, addresses and viewers, the edit state of a control and the time scale
// of planning charts.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosVentanasPrograma
{
public:
    // (ventanas_programa.cpp, impresion_textos.cpp, documentos_blob.cpp, puesto_trabajo.cpp; the
    // units built elsewhere are reached through HerramientasDocumentos(),
    // herramientas_documentos.h)
    //
    // Program windows are the widgets of the sub-windows of the main form's MDI area; a window's
    // name is its objectName, and the part before its first "_" is its program's form name.
    //
    // Opens a program's window: the last open window of program NombreForm that fits the tag
    // rule (with "Tag1"/"Tag2" in Opciones only a window whose Tag is 1/2 fits) is shown, or
    // brought back to its normal size when minimized or maximized; with "Create" in Opciones, or
    // when none fits, Crear makes a new window, which goes into the MDI area and is shown (and
    // under "Create" the window found is closed). Form becomes the window. With "Tag1"/"Tag2"
    // the active window gets that Tag. The action ("Create", "Show", "Restore") is logged with
    // RegistrarAccesoAPrograma. Nothing happens without a main form with an MDI area, or when
    // Crear makes nothing.
    static void LlamarPrograma(const std::function<QWidget *()> &Crear, QWidget *&Form,
                               const QString &NombreForm, const QString &Opciones);
    // Closes F when it is a window of the MDI area and waits "Delay=" milliseconds (500 when
    // missing or not a number) serving events. Always the empty text.
    static QString CerrarForm(QWidget *F, const QString &Opciones);
    // The programmable listing (HerramientasDocumentos().ListadoProgramable). A table goes
    // straight to it; any other data set is copied into a temporary table of this station
    // first (ListadoProgramableDataSet).
    static void ListadoProgramableTabla(plat::DataSet &DataSet);
    static void ListadoProgramableTablaLogica(TOKTTable &Tabla, const QString &NombreTablaAlt);
    // A closed data set is told "No hay registros para listar"; more than 1000 records ask
    // first. The records go into a temporary table made from the data set's fields (one that
    // cannot be copied is skipped), listed with "CamposOrdenadosOFF" and then dropped. An empty
    // title of a query becomes "Listado programable de la tabla " and its first table.
    static void ListadoProgramableDataSet(plat::DataSet &DataSet, const QString &NombreTablaAlt,
                                          const QString &TituloListado);
    // The temporary table's definition for a data set's fields: "Tabla Temporal" and a line
    // "/C/position/name/type/size/" per field, each ended by CR LF.
    static QString DefinicionTablaTemporalDataSet(const plat::DataSet &DataSet);

    // Documents of a record: the documents window (a hook), and whether the record has a linked
    // document (DOCUTRON) or a stored object (BLOBTAB). A question that fails finds nothing.
    static void DocumentacionElectronica(const QString &Tabla, const QString &Clave);
    static bool TieneDocumentacionElectronica(const QString &Tabla, const QString &Clave);
    // The chart viewer and the web-view form (hooks).
    static void VisualizarGrafico(const QString &Parametros, const QString &Datos);
    static void AbrirURLWebCRM(const QString &Url, const QString &CodigoDestinatario);
    // Opens "mailto:" and the address.
    static void AbrirCorreoElectronico(const QString &Direccion);
    // Opens a web or mail address with the desktop's program. Only http, https and mailto
    // addresses are opened (a value read from a record must never start a local program or open
    // a file); false for anything else, which is not opened.
    static bool AbrirPaginaWeb(const QString &Direccion);
    // Whether AbrirPaginaWeb opens the address, and the address it opens.
    static bool DireccionWebPermitida(const QString &Direccion, QUrl *Url = nullptr);
    // "Desactivado" makes a line edit read-only, coloured as a button and out of the tab order;
    // "Activado" editable, coloured as a window and in the tab order. Other widgets are left.
    static void CambiarEstadoDBEdit(QWidget *Sender, const QString &NuevoEstado);
    // Draws a planning chart's time scale for the horizon's days in Rect: options "Dias",
    // "Semanas", "Meses", "Hoy"; "Cabecera X" draws X's labels only, "Linea X" its lines only.
    static void DibujaDatosDiasCanvas(QPainter &Canvas, const QRect &Rect,
                                      double FechaInicioHorizonte, double FechaFinalHorizonte,
                                      const QString &Opciones);
};
