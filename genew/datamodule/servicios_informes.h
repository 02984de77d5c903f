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
