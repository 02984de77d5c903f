#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPdfDocument;
class QPrinter;
class QWidget;

// Office documents and PDF files.
//
// What this system does with them: PDF files are printed page by page and viewed through QtPdf;
// documents are opened with the desktop's default application, documents only (never a
// program, a script or a launcher); rich-text page margins are computed; the PDF printer
// driver's settings are kept in the registry store. Word documents are filled, opened, printed
// and read; PDF files are signed and their signatures checked. The programs behind them are
// LibreOffice (soffice, headless) for .doc and .rtf documents and for printing, and poppler's
// pdfsig with an NSS certificate database for signatures; each runs with an argument list,
// never through a shell, and a missing one is told to the user in Spanish.

// --- Documents opened on the desktop ---------------------------------------------------------
// The file name endings that name documents, in lower case without the dot.
const QStringList &TiposDocumento();
// Whether Ubicacion (a path, a "file:" address, or a path written with "\") may be opened as a
// document: an existing file, not executable, whose kind by its name is a document's
// (TiposDocumento) and by its content is not a program, a script or a desktop launcher.
// Motivo, when given, says why not.
bool EsDocumentoAbrible(const QString &Ubicacion, QString *Motivo = nullptr);
// How a checked document is opened: the desktop's default application (replaceable by tests);
// false when it could not be opened.
using AbridorDocumentoEscritorio = std::function<bool(const QString &Ruta)>;
AbridorDocumentoEscritorio &AbridorDocumentos();
// Opens Ubicacion with the desktop's default application when EsDocumentoAbrible accepts it;
// otherwise, or when it cannot be opened, the user is warned with the reason. True when opened.
bool AbrirDocumento(const QString &Ubicacion);

// --- PDF printing and viewing ------------------------------------------------------------------
// The printer of one print job of ImprimirPDF (each page is a job of its own): a QPrinter on the
// named printer. Replaceable (tests print each job to a PDF file).
using ImpresoraTrabajoPDF =
    std::function<std::unique_ptr<QPrinter>(const QString &NombreImpresora, int Pagina)>;
ImpresoraTrabajoPDF &ImpresorasTrabajosPDF();
// Prints the PDF file NombreArchivo: on NombreImpresora when it is one of the system's printers,
// on the default printer for a name it does not know, and, without a name, on the printer
// chosen in the printer dialog (FormulariosDocumentos().DialogoImpresora; a cancel prints
// nothing). Each page is its own print job, drawn over the whole page with its annotations, a
// page wider than high turned 90 degrees clockwise. The number of jobs printed; a file that is
// not a readable PDF throws plat::Error with the reason.
// A target "PDF:" followed by a file (given, or the dialog's "print to file") writes the
// document whole to that file instead, replacing it only once complete; the number of its
// pages, or 0 when it could not be written (the user is told why, and an older file there
// stays as it was).
int ImprimirPDF(const QString &NombreArchivo, const QString &NombreImpresora);
// The printing of ImprimirPDF on a loaded document: one job per page on the printer
// ImpresoraTrabajo gives for it. The number of jobs printed (a printer that cannot start its
// job ends the printing).
int ImprimirPaginasPDF(QPdfDocument &Documento, const QString &NombreImpresora,
                       const ImpresoraTrabajoPDF &ImpresoraTrabajo);
// A viewer of the PDF file (QtPdf's view, its pages one under the other), owned by Padre;
// plat::Error with the reason when the file is not a readable PDF.
QWidget *CrearVisorPDF(const QString &NombreArchivo, QWidget *Padre = nullptr);

// --- Rich-text page margins -----------------------------------------------------------------
// The page rectangle of rich-text printing, in printer dots: each margin in centimetres
// ("Centimeters") or inches (any other unit) made dots by the printer's resolution (rounded
// half to even), less the printer's unprintable offsets. An empty unit leaves Actual as it is.
struct MetricasImpresoraTexto
{
    int PuntosPorPulgadaX = 0;
    int PuntosPorPulgadaY = 0;
    int DesplazamientoX = 0; // the physical offset across, in dots
    int DesplazamientoY = 0; // and down
    int AnchoPagina = 0;     // the physical page, in dots
    int AltoPagina = 0;
};
QRect RectanguloPaginaTextoEnriquecido(const QRect &Actual, double MargenIzquierdo,
                                       double MargenDerecho, double MargenSuperior,
                                       double MargenInferior, const QString &Unidad,
                                       const MetricasImpresoraTexto &Impresora);
// The same with the metrics of Impresora. Always true.
bool SetRichEditPageRect(QRect &PaginaTexto, const QPrinter &Impresora, double RTLeftMargin,
                         double RTRightMargin, double RTTopMargin, double RTBottomMargin,
                         const QString &MeasurementType);

// --- The PDF printer driver's settings ----------------------------------------------------------
// Its registry key: the configuration's "ClaveRegistroPDFCreator" when ClaveRegistro is empty,
// else ClaveRegistro; by default the driver's program key under the current user.
QString ClaveRegistroPDFCreator(const QString &ClaveRegistro);
// Writes each line "name=value" of Opciones whose value is not empty as a string value of the
// key. True.
bool SetConfigPDFCreator(const QString &Opciones, const QString &ClaveRegistro);
// The string values of the comma-separated names, as lines "name=value" in the order named.
QString GetConfigPDFCreator(const QString &Opciones, const QString &ClaveRegistro);

// --- Word documents, signatures and texts ------------------------------------------------------
// Word documents are .docx packages filled here (documentos_oficina_word.h says how fields are
// named); a .doc or .rtf document is converted to .docx by LibreOffice first, and the filled
// document stays a .docx package under its own name (Word and LibreOffice read it by content).
// Failures are told to the user (MensajeAviso) and answer false or the empty text.
//
// Fills the fields of the document with Valores, in place. True when filled (or nothing to fill).
bool ReemplazarValoresDocumentoWord(const QString &PathDocumento, const QString &Valores);
// Fills the fields (when Valores is not empty) and opens the document in the desktop's word
// processor (AbrirDocumento); then waits until the user says that it is saved and closed. True
// when the document was opened.
bool AbrirDocumentoWord(const QString &PathDocumento, const QString &Valores);
// A "PDF" document is printed with ImprimirPDF (true when a page was printed); a "DOC" one is
// converted to PDF by LibreOffice and printed so; any other type is nothing to print (false,
// without a message).
bool ImprimirDocumentoExt(const QString &PathDocumento, const QString &NombreImpresora,
                          const QString &TipoDocumento);
// The electronic signatures of a PDF file, checked by pdfsig (documentos_oficina_firma.cpp
// tells which certificates it trusts). True when the file holds signatures, every one valid and
// one covering the whole document; DatosFirma then tells each signature (signer, date, validity,
// certificate) in Spanish. Otherwise DatosFirma is empty and the user is told why.
bool VerificarFirmaElectronica(const QString &PathDocumento, QString &DatosFirma);
// Signs PathPDFOrigen into PathPDFDestino (they may be the same file) with the certificate the
// settings name (documentos_oficina_firma.cpp). The signature is invisible: the signing tool
// of this system draws no signature box. False, with "Se ha producido un error al firmar el
// archivo PDF. Motivo: " and the reason, when it cannot sign; the target is then untouched.
bool FirmarPDF(const QString &PathPDFOrigen, const QString &PathPDFDestino);
// The text of a Word (.docx, .doc) or RTF document, a line per paragraph ended by CR LF.
QString GetTextFromWordDocument(const QString &FullPathDocumento);
// The text of an RTF document, lines ended by CR LF.
QString GetTextFromRTFDocument(const QString &FullPathDocumento);
