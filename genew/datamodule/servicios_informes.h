#pragma once

#include <QPageLayout>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
namespace plat {
class DataSet;
}

// Printing and exporting a report. This side chooses the printer, keeps the report's printer
// settings, names and checks the files and writes the formats it can make on its own: PDF
// through QPrinter (the engine draws the pages on it) and the report's records as delimited
// text. The report engine itself (its pages, its own text, HTML and spreadsheet filters) is
// reached through HerramientasInformes(), which does nothing until the engine installs it.

// The printer settings a report prints with.
struct AjustesImpresionInforme
{
    QString Impresora; // the printer's name; empty: the system's default printer
    // A PDF file the report is printed into instead (the print dialog's "print to file").
    QString ArchivoSalida;
    int Copias = 1;
    QPageLayout::Orientation Orientacion = QPageLayout::Portrait;
    int PrimeraPagina = 0; // 0: from the first page
    int UltimaPagina = 0;  // 0: to the last page
    QPrinter::DuplexMode Duplex = QPrinter::DuplexNone;
    QPrinter::ColorMode Color = QPrinter::Color;
    QPrinter::PaperSource Bandeja = QPrinter::Auto;
};

// A report as these services print and export it.
struct InformeQR
{
    QObject *Informe = nullptr; // the engine's own report object; not read here
    QString Titulo;
    plat::DataSet *DataSet = nullptr; // the records the report lists, when it has them
    AjustesImpresionInforme Ajustes;
};

struct HerramientasInformesModulo
{
    // The names of the installed printers. Installed from the start (the system's list).
    std::function<QStringList()> ImpresorasInstaladas;
    // Draws the report's pages on Impresora, which holds the report's settings (printer or PDF
    // file, orientation, copies, page range). Throws plat::Error when it cannot. Until the
    // engine installs it nothing is drawn.
    std::function<void(InformeQR &Informe, QPrinter &Impresora)> GenerarPaginas;
    // Writes the report through one of the engine's own filters: Formato "TXT", "HTM" or "XLS".
    // Throws plat::Error when it cannot. Until the engine installs it these formats are not
    // available.
    std::function<void(InformeQR &Informe, const QString &Archivo, const QString &Formato)>
        ExportarFiltro;
};
HerramientasInformesModulo &HerramientasInformes();

// A printer set up with Ajustes: a PDF file when they name one, else the printer they name (the
// printer is left as it is when they name neither).
void AplicarAjustesImpresion(QPrinter &Impresora, const AjustesImpresionInforme &Ajustes);

// The name a report's file is proposed with: its title (Alternativo when the title is empty)
// with every "/" made "-" and every ":" and "." made a blank.
QString NombreArchivoInforme(const QString &Titulo, const QString &Alternativo = QString());

struct InformeQR;

// Printing and exporting a report: the printer chosen by name or in the print dialog, the
// report's printer settings, the PDF file and the formats this side writes on its own.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosInformes
{
public:
    // Prints a report. With ImpresoraPorDefecto the first installed printer whose name holds it
    // (case counts) is chosen for the report and for the module's printer; none: nothing is
    // printed. Without it the print dialog is shown first unless SolicitarDialogoImpresora is
    // "NO", and nothing is printed when it is cancelled. The report then takes the duplex,
    // colour and paper source of the printer and the engine draws its pages.
    static void ImprimirQR(InformeQR &QuickRep, const QString &ImpresoraPorDefecto);
    // The module's print dialog; accepted, the report takes the chosen printer, copies,
    // orientation, page range and duplex (true); false when cancelled.
    static bool DialogoImpresoraQR(InformeQR &QuickRep);
    // Writes the report to a PDF file. Its folder must exist or be made (one level), else
    // "¡No ha sido posible crear la carpeta <folder>!"; a failure of the engine is warned about
    // ("¡No ha sido posible grabar el informe! Motivo: ..."), and a file that existed is then
    // left as it was. ExportandoInforme is set while the pages are drawn.
    static void ExportarQR(InformeQR &QuickRep, const QString &NombreArchivo);
    // Writes the report to NombreArchivo with the format's extension appended: "PDF" (.pdf,
    // through ExportarQR), "CSV" (.CSV, the report's records as the grid's CSV), "HTM" and "XLS"
    // (the engine's filters), anything else ".TXT" (the engine's text filter). The file's name,
    // or empty after a warning when it was not written.
    static QString ExportarInforme(InformeQR &QuickRep, const QString &NombreArchivo,
                                   const QString &Formato);
    // Whether the folder of a report's file exists or was made now (one level below an existing
    // folder); else the warning about the folder and false. A name without folder fails.
    static bool CarpetaArchivoInforme(const QString &NombreArchivo);
};
