#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QUrl;
class TOKTTable;

// What the general data module's window, document and printing services need from units built
// elsewhere: the system's "open" of an address, the documents window of a record, the chart
// viewer, the web-view form, the programmable listing, the word processor and the record
// dialog. Each is replaceable; tests install their own. Reached through HerramientasDocumentos().
struct HerramientasDocumentosModulo
{
    // Opens an address (a file, a web page, a mail address) with the program the desktop
    // associates with it. Installed from the start (QDesktopServices); false when nothing
    // opened it. Callers decide what may reach it: see DatosVentanasPrograma::AbrirPaginaWeb and
    // DatosDocumentosBlob::AbrirArchivoEnBLOBTAB.
    std::function<bool(const QUrl &Direccion)> AbrirDireccion;
    // The documents window of a record (table, key). Until installed nothing is shown.
    std::function<void(const QString &Tabla, const QString &Clave)> DocumentacionElectronica;
    // The chart viewer, shown modally with its parameters and data. Until installed nothing.
    std::function<void(const QString &Parametros, const QString &Datos)> VisualizarGrafico;
    // The web-view form, shown modally on an address with a recipient filter. Until installed
    // nothing.
    std::function<void(const QString &Url, const QString &Filtro)> AbrirURLWebCRM;
    // The programmable listing over a table (the table, its name for the stored formats, the
    // title, options such as "CamposOrdenadosOFF"); TablaLogica presses the listing form's
    // "logical table" button first. Until installed nothing is listed.
    std::function<void(TOKTTable &Tabla, const QString &NombreTablaAlt,
                       const QString &TituloListado, const QString &Opciones, bool TablaLogica)>
        ListadoProgramable;
    // Opens a word-processor document for editing, filling its fields from Datos (lines
    // "name=value"; empty leaves them), and returns when the user has finished, leaving the
    // edited file in place. True when it was edited. The start-up installs the office documents'
    // AbrirDocumentoWord (the desktop's word processor); until then the review document is not
    // available, and saying so is the caller's business.
    std::function<bool(const QString &Archivo, const QString &Datos)> AbrirDocumentoWord;
    // The record dialog of the services form: Parametros ("Titulo=", "DefinicionCampos=",
    // "Opciones=" lines), Datos the starting values. The answer is the edited values as lines
    // "name=value"; empty when the user cancels. Until installed nothing is asked (empty).
    std::function<QString(const QString &Parametros, const QString &Datos)> MantenimientoRegistro;
    // The audio recorder, shown modally with the options of Parametros' "Opciones=" line. The
    // answer is the recording's file (or "Error: " and the reason) when the user accepts, else
    // empty. Until installed nothing is recorded (empty).
    std::function<QString(const QString &Parametros)> AbrirGrabadoraAudio;
};
HerramientasDocumentosModulo &HerramientasDocumentos();

// The printer that the module's text printing writes on, as the print dialog leaves it: the
// system's default printer until the user chooses another; a PDF file once an output file name
// is set on it. One for the process.
QPrinter &ImpresoraModulo();
