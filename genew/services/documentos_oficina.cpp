/*
 * Opens, prints, shows, reads and fills in the documents that the program handles as files.
 * Opening goes through one gate, EsDocumentoAbrible, before the desktop gets the path. Printing
 * comes together in ImprimirPDF: a Word document is first converted to a temporary PDF, and the
 * result goes either to a printer, one job per page, or to a file. Word documents are handled as
 * .docx packages, converted when their bytes are something else. Most failures end as a warning
 * and an empty or false result, but a PDF that cannot be loaded throws plat::Error, which callers
 * of the PDF functions have to expect.
 */
#include "documentos_oficina.h"

#include "documentos_oficina_internos.h"
#include "documentos_oficina_word.h"
#include "documentos_oficina_zip.h"
#include "documentos_registro.h"

#include "common/mensajes.h"
#include "common/registro_sistema.h"
#include "common/rutinas_texto.h"
#include "datamodule/archivos_ini.h"
#include "datamodule/texto_rtf.h"

#include "base/errors.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>

namespace documentos_oficina {

// The kinds of file the desktop opens as programs, whatever their name says.
bool esTipoPrograma(const QMimeType &tipo)
{
    static const char *const kProgramas[] = {
        "application/x-executable",
        "application/x-pie-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-desktop",
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/x-msi",
        "application/x-bat",
        "application/x-java-archive",
        "application/x-perl",
        "text/x-python",
        "application/x-python-code",
        "application/javascript",
        "application/x-ms-shortcut",
        "application/x-appimage",
        "application/vnd.microsoft.portable-executable",
    };
    for (const char *programa : kProgramas) {
        // inherits() holds for the type itself and for the types derived from it, so a more
        // specific kind of script or executable is caught without a line of its own.
        if (tipo.inherits(QLatin1String(programa)))
            return true;
    }
    return false;
}

// A location as a local path: a "file:" address made a path, and "\" a folder separator.
QString rutaLocal(const QString &Ubicacion)
{
    QString ruta = Ubicacion.trimmed();
    const QUrl url(ruta);
    if (url.isLocalFile())
        ruta = url.toLocalFile();
    ruta.replace(u'\\', u'/');
    return ruta;
}

// The resolution pages are rendered at for printing: the printer's, up to 300 dots per inch
// (a page at a printer's 1200 would take half a gigabyte of memory for no visible gain).
constexpr int kPuntosPorPulgadaRenderMaximo = 300;

// The documents loaded for printing and viewing: a file that is not a readable PDF is an error
// with its reason.
void cargarPDF(QPdfDocument &Documento, const QString &NombreArchivo)
{
    // A load from a file name is finished when it returns, so the pages can be used straight
    // afterwards.
    const QPdfDocument::Error error = Documento.load(NombreArchivo);
    if (error == QPdfDocument::Error::None)
        return;
    QString motivo;
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        motivo = QStringLiteral("el archivo no existe");
        break;
    case QPdfDocument::Error::InvalidFileFormat:
        motivo = QStringLiteral("el archivo no es un PDF válido");
        break;
    // No password is set before loading, so a document that needs one to be opened ends here.
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        motivo = QStringLiteral("el archivo está protegido");
        break;
    default:
        motivo = QStringLiteral("no se puede leer");
        break;
    }
    // ImprimirPDF and CrearVisorPDF let this pass to their callers. ImprimirDocumentoExt turns it
    // into a warning for "DOC" but not for "PDF", whose branch lies outside its try.
    throw plat::Error(QStringLiteral("No se puede cargar el documento PDF \"") + NombreArchivo +
                      QStringLiteral("\": ") + motivo + u'.');
}

// QtPdf's view, which lets go of its document before it goes: the document is its child, and
// would otherwise tell the half-destroyed view that it closed.
class VisorPDF : public QPdfView
{
public:
    using QPdfView::QPdfView;
    // This body runs before QPdfView's destructor, while the view is still whole; the child
    // document is deleted later, by QObject's.
    ~VisorPDF() override { setDocument(nullptr); }
};

// Margins to dots: halves to even, as the classic rounding of the suite does.
int aPuntos(double Margen, double Factor, int PuntosPorPulgada)
{
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4, where std::round would give 3
    // and 4.
    return int(std::nearbyint(Margen * Factor * PuntosPorPulgada));
}

} // namespace documentos_oficina

// --- Documents opened on the desktop ---------------------------------------------------------

const QStringList &TiposDocumento()
{
    // Extensions are in lower case and without the dot, because EsDocumentoAbrible compares them
    // with the suffix in lower case. A new type that is added here becomes openable, subject to
    // the checks that follow.
    static const QStringList tipos = {
        QStringLiteral("pdf"),  QStringLiteral("txt"),  QStringLiteral("rtf"),
        QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("odt"),
        QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("ods"),
        QStringLiteral("csv"),  QStringLiteral("ppt"),  QStringLiteral("pptx"),
        QStringLiteral("odp"),  QStringLiteral("png"),  QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("gif"),  QStringLiteral("bmp"),
        QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("svg"),
        QStringLiteral("dwg"),  QStringLiteral("dxf"),  QStringLiteral("step"),
        QStringLiteral("stp"),  QStringLiteral("igs"),  QStringLiteral("iges"),
        QStringLiteral("mp4"),  QStringLiteral("avi"),  QStringLiteral("webm"),
    };
    return tipos;
}

// The checks go from the location to the content, and the first that fails gives the reason.
// Motivo may be null and is left untouched when the document can be opened.
bool EsDocumentoAbrible(const QString &Ubicacion, QString *Motivo)
{
    const auto no = [Motivo](const QString &motivo) {
        if (Motivo)
            *Motivo = motivo;
        return false;
    };
    const QUrl url(Ubicacion.trimmed());
    // A one-letter scheme is a Windows drive: "C:\docs\a.pdf" reads as the scheme "c" and goes on,
    // while "http" or "mailto" is refused.
    if (!url.isLocalFile() && url.scheme().size() > 1)
        return no(QStringLiteral("La ubicación no es un archivo."));
    const QFileInfo archivo(documentos_oficina::rutaLocal(Ubicacion));
    // Folders are refused as well, with the same reason as a missing file.
    if (!archivo.exists() || !archivo.isFile())
        return no(QStringLiteral("El documento no existe."));
    // suffix() is what follows the last dot, so "plano.pdf.exe" counts as "exe" and a name without
    // a dot is refused.
    if (!TiposDocumento().contains(archivo.suffix().toLower()))
        return no(QStringLiteral("El archivo no es de un tipo de documento."));
    // On Unix this looks at the execute permission: even a real PDF is refused while it has it.
    if (archivo.isExecutable())
        return no(QStringLiteral("El archivo es un programa."));
    const QMimeDatabase tipos;
    // The type is taken from the content alone. If the name counted too, a script called
    // "nota.txt" could pass for the text it claims to be.
    if (documentos_oficina::esTipoPrograma(
            tipos.mimeTypeForFile(archivo, QMimeDatabase::MatchContent)))
        return no(QStringLiteral("El archivo es un programa."));
    return true;
}

// Returned by reference, so a caller can put another opener in place of the desktop's; the change
// lasts for the rest of the program.
AbridorDocumentoEscritorio &AbridorDocumentos()
{
    static AbridorDocumentoEscritorio abridor = [](const QString &Ruta) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(Ruta));
    };
    return abridor;
}

bool AbrirDocumento(const QString &Ubicacion)
{
    QString motivo;
    // The check is made here again for every opening, whatever the caller has checked, and the
    // reason goes into the warning.
    if (!EsDocumentoAbrible(Ubicacion, &motivo)) {
        MensajeAviso(QStringLiteral("¡No se puede abrir \"") + Ubicacion.trimmed() +
                     QStringLiteral("\"! ") + motivo);
        return false;
    }
    // The path is made absolute because it leaves this program: another process would not resolve
    // a relative one from the same folder.
    const QString ruta = QFileInfo(documentos_oficina::rutaLocal(Ubicacion)).absoluteFilePath();
    // An empty opener counts as a failed opening; calling it would throw std::bad_function_call.
    if (!AbridorDocumentos() || !AbridorDocumentos()(ruta)) {
        MensajeAviso(QStringLiteral("¡No se puede abrir \"") + Ubicacion.trimmed() +
                     QStringLiteral("\"! No hay ninguna aplicación para este tipo de documento."));
        return false;
    }
    return true;
}

// --- PDF printing and viewing ------------------------------------------------------------------

ImpresoraTrabajoPDF &ImpresorasTrabajosPDF()
{
    // The page number is offered to replacements of this maker. The standard one ignores it and
    // gives each page an equal, new printer.
    static ImpresoraTrabajoPDF impresora = [](const QString &NombreImpresora, int) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setPrinterName(NombreImpresora);
        return p;
    };
    return impresora;
}

// Each page becomes a print job of its own, on a printer obtained for it alone. The first page
// without a printer, or whose job cannot start, ends the loop, and the result counts the pages
// done until then: a failure on the second of three gives 1.
int ImprimirPaginasPDF(QPdfDocument &Documento, const QString &NombreImpresora,
                       const ImpresoraTrabajoPDF &ImpresoraTrabajo)
{
    int trabajos = 0;
    for (int pagina = 0; pagina < Documento.pageCount(); ++pagina) {
        std::unique_ptr<QPrinter> impresora = ImpresoraTrabajo(NombreImpresora, pagina);
        if (!impresora)
            break;
        // The origin becomes the corner of the paper instead of the printable area, which is what
        // lets the image cover the whole sheet below. It is set before begin(), which starts the
        // job.
        impresora->setFullPage(true);
        impresora->setDocName(QStringLiteral("Página ") + QString::number(pagina + 1));
        QPainter lienzo;
        if (!lienzo.begin(impresora.get()))
            break;
        const QSizeF puntos = Documento.pagePointSize(pagina);
        // A square page counts as portrait and is not turned.
        const bool apaisada = puntos.width() > puntos.height();
        // A landscape page is turned a quarter clockwise to stand on the portrait sheet.
        const QSizeF enHoja = apaisada ? puntos.transposed() : puntos;
        const int ppp =
            std::min(impresora->resolution(), documentos_oficina::kPuntosPorPulgadaRenderMaximo);
        // Page sizes come in points, 72 to the inch. An A4 page of 595 by 842 at 300 dots gives
        // 2479 by 3508 pixels; a landscape one of 842 by 595 was transposed above and gives the
        // same.
        const QSize tamano((enHoja * ppp / 72.0).toSize());
        QPdfDocumentRenderOptions opciones;
        // Without this flag the notes, stamps and other annotations of the document would be
        // missing on paper.
        opciones.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        opciones.setRotation(apaisada ? QPdfDocumentRenderOptions::Rotation::Clockwise90
                                      : QPdfDocumentRenderOptions::Rotation::None);
        const QImage imagen = Documento.render(pagina, tamano, opciones);
        // The sheet is measured at the printer's own resolution and not at the limited one. At
        // 1200 dots the image made at 300 is enlarged four times, and it fills the sheet even if
        // the page has other proportions.
        const QRect hoja = impresora->pageLayout().fullRectPixels(impresora->resolution());
        lienzo.setRenderHint(QPainter::SmoothPixmapTransform);
        lienzo.drawImage(QRect(QPoint(0, 0), hoja.size()), imagen);
        // The job is closed before the printer goes at the end of this round, and only then is it
        // counted.
        lienzo.end();
        ++trabajos;
    }
    return trabajos;
}

namespace documentos_oficina {

// "Print to file": the document, already a PDF, is written whole to the file chosen, as it
// stands (its pages, text and vectors unchanged; no page is turned, a file has no sheet to fit).
// The file is written in its own folder and renamed over the target once complete, so an older
// file at the target stays as it was when it cannot be written, and the user is told why. The
// number of pages written.
int imprimirPDFEnArchivo(QPdfDocument &Documento, const QString &NombreArchivo,
                         const QString &Destino)
{
    // Happens when the printer's name was "PDF:" with nothing but blanks behind it.
    if (Destino.isEmpty()) {
        MensajeAviso(QStringLiteral("No se ha indicado el archivo en el que se debe imprimir el "
                                    "documento \"") +
                     QFileInfo(NombreArchivo).fileName() + QStringLiteral("\"."));
        return 0;
    }
    const QFileInfo origen(NombreArchivo);
    // Canonical paths see through links and relative parts. For a target that does not exist yet
    // the path is empty and cannot equal that of the document, which has just been loaded from
    // disk.
    if (origen.canonicalFilePath() == QFileInfo(Destino).canonicalFilePath())
        return Documento.pageCount(); // the document is the file asked for already
    try {
        const QByteArray datos = leerArchivo(NombreArchivo, QStringLiteral("leer el documento"));
        QSaveFile salida(Destino);
        // The conditions run in order and stop at the first failure. Without a successful commit()
        // the temporary file is discarded when salida goes, and the target keeps its old content.
        if (!salida.open(QIODevice::WriteOnly) || salida.write(datos) != datos.size() ||
            !salida.commit())
            throw plat::Error(salida.errorString());
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No se ha podido imprimir el documento \"") +
                     origen.fileName() + QStringLiteral("\" en el archivo ") + Destino +
                     QStringLiteral(". Motivo: ") + QString::fromUtf8(error.what()));
        return 0;
    }
    // Pages and not bytes, so that callers can take a result above 0 as success, as they do with a
    // real printer.
    return Documento.pageCount();
}

} // namespace documentos_oficina

int ImprimirPDF(const QString &NombreArchivo, const QString &NombreImpresora)
{
    // The print engines' name of a file target, as the printer dialog gives it.
    static const QString kPrefijoArchivo = QStringLiteral("PDF:");
    QPdfDocument documento;
    // Loaded before the user is asked for a printer, so an unreadable file throws without showing
    // the dialog first.
    documentos_oficina::cargarPDF(documento, NombreArchivo);
    // Stays in force when the caller names a printer that this station does not have: the document
    // then goes to the default one, without a message.
    QString impresora = QPrinterInfo::defaultPrinterName();
    if (!NombreImpresora.isEmpty()) {
        if (NombreImpresora.startsWith(kPrefijoArchivo) ||
            QPrinterInfo::availablePrinterNames().contains(NombreImpresora))
            impresora = NombreImpresora;
    } else {
        // An empty name means that the user chooses. A cancelled dialog, or none registered,
        // prints nothing and gives 0 without a warning.
        const auto &dialogo = FormulariosDocumentos().DialogoImpresora;
        const std::optional<QString> elegida = dialogo ? dialogo() : std::nullopt;
        if (!elegida)
            return 0;
        impresora = *elegida;
    }
    // "PDF:" and the rest as a path: "PDF: /tmp/a.pdf" is written to "/tmp/a.pdf". The prefix is
    // matched with its capitals.
    if (impresora.startsWith(kPrefijoArchivo))
        return documentos_oficina::imprimirPDFEnArchivo(
            documento, NombreArchivo, impresora.mid(kPrefijoArchivo.size()).trimmed());
    return ImprimirPaginasPDF(documento, impresora, ImpresorasTrabajosPDF());
}

// The view belongs to Padre; without a parent, the caller has to delete it. A document that cannot
// be loaded throws, and no view is returned.
QWidget *CrearVisorPDF(const QString &NombreArchivo, QWidget *Padre)
{
    // Held by unique_ptr until the end, because cargarPDF may throw: the view and its child
    // document are then destroyed together.
    auto visor = std::make_unique<documentos_oficina::VisorPDF>(Padre);
    auto *documento = new QPdfDocument(visor.get());
    documentos_oficina::cargarPDF(*documento, NombreArchivo);
    visor->setDocument(documento);
    visor->setPageMode(QPdfView::PageMode::MultiPage);
    visor->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    visor->setWindowTitle(QFileInfo(NombreArchivo).fileName());
    return visor.release();
}

// --- Rich-text page margins -----------------------------------------------------------------

QRect RectanguloPaginaTextoEnriquecido(const QRect &Actual, double MargenIzquierdo,
                                       double MargenDerecho, double MargenSuperior,
                                       double MargenInferior, const QString &Unidad,
                                       const MetricasImpresoraTexto &Impresora)
{
    // Without a unit the margins mean nothing, and the rectangle in force is kept.
    if (Unidad.isEmpty())
        return Actual;
    // Only the exact word "Centimeters" is converted; any other unit counts as inches.
    const double factor = Unidad == QLatin1String("Centimeters") ? 1.0 / 2.54 : 1.0;
    const auto x = [&](double margen) {
        return documentos_oficina::aPuntos(margen, factor, Impresora.PuntosPorPulgadaX);
    };
    const auto y = [&](double margen) {
        return documentos_oficina::aPuntos(margen, factor, Impresora.PuntosPorPulgadaY);
    };
    // Margins are measured from the edge of the paper, while the coordinates start at the
    // printable area, so its offset is taken off. At 600 dots, 2.54 cm is 600; with an offset of
    // 100 the text starts at 500. A margin smaller than the offset gives a negative edge.
    const int izquierda = x(MargenIzquierdo) - Impresora.DesplazamientoX;
    const int arriba = y(MargenSuperior) - Impresora.DesplazamientoY;
    // On a sheet 4960 dots wide, with the same margin of 600 and offset of 100, the edge is at
    // 4260, and the last dot inside the rectangle is 4259.
    const int derecha = Impresora.AnchoPagina - x(MargenDerecho) - Impresora.DesplazamientoX;
    const int abajo = Impresora.AltoPagina - y(MargenInferior) - Impresora.DesplazamientoY;
    // QRect's right and bottom are inclusive: the rectangle keeps the edges as computed.
    return QRect(QPoint(izquierda, arriba), QPoint(derecha - 1, abajo - 1));
}

// Takes the measures from the printer and replaces PaginaTexto with the result. With an empty
// MeasurementType the rectangle stays as it was, and the answer is true in that case too.
bool SetRichEditPageRect(QRect &PaginaTexto, const QPrinter &Impresora, double RTLeftMargin,
                         double RTRightMargin, double RTTopMargin, double RTBottomMargin,
                         const QString &MeasurementType)
{
    MetricasImpresoraTexto metricas;
    const int ppp = Impresora.resolution();
    metricas.PuntosPorPulgadaX = ppp;
    metricas.PuntosPorPulgadaY = ppp;
    const QPageLayout disposicion = Impresora.pageLayout();
    // Both rectangles are in dots at the same resolution, so their difference is the strip that
    // the printer cannot reach. In full-page mode they coincide and the offsets are 0.
    const QRect papel = disposicion.fullRectPixels(ppp);
    const QRect imprimible = disposicion.paintRectPixels(ppp);
    metricas.DesplazamientoX = imprimible.left() - papel.left();
    metricas.DesplazamientoY = imprimible.top() - papel.top();
    metricas.AnchoPagina = papel.width();
    metricas.AltoPagina = papel.height();
    PaginaTexto =
        RectanguloPaginaTextoEnriquecido(PaginaTexto, RTLeftMargin, RTRightMargin, RTTopMargin,
                                         RTBottomMargin, MeasurementType, metricas);
    return true;
}

// --- The PDF printer driver's settings ----------------------------------------------------------

QString ClaveRegistroPDFCreator(const QString &ClaveRegistro)
{
    // A key given by the caller wins; only an empty one sends the question to the INI setting.
    if (!ClaveRegistro.isEmpty())
        return ClaveRegistro;
    return DatosArchivosINI::LeerValorArchivoINI(
        QString(), QStringLiteral("ClaveRegistroPDFCreator"),
        QStringLiteral("HKEY_CURRENT_USER\\Software\\PDFCreator\\Program"));
}

namespace documentos_oficina {

// The root key (up to the first "\") and the key path of a registry key text.
std::pair<QString, QString> partesClave(const QString &ClaveRegistro)
{
    const QString clave = ClaveRegistroPDFCreator(ClaveRegistro);
    const qsizetype barra = clave.indexOf(u'\\');
    // Without a "\" the whole text is the root and the path is empty. Otherwise only the first one
    // splits: "RAIZ\Software\Programa" gives "RAIZ" and "Software\Programa".
    if (barra < 0)
        return {clave, QString()};
    return {clave.left(barra), clave.mid(barra + 1)};
}

} // namespace documentos_oficina

bool SetConfigPDFCreator(const QString &Opciones, const QString &ClaveRegistro)
{
    const auto [raiz, clave] = documentos_oficina::partesClave(ClaveRegistro);
    for (const QString &linea : LineasDeTexto(Opciones)) {
        const qsizetype igual = linea.indexOf(u'=');
        // Skips lines without "=" and lines with no name before it.
        if (igual <= 0)
            continue;
        // Only the first "=" separates, so "Clave=a=b" stores "a=b" under "Clave". A line with
        // nothing after it writes nothing, and the value already stored remains.
        const QString valor = linea.mid(igual + 1);
        if (!valor.isEmpty())
            GrabarValorRegistroWindows(raiz, clave, linea.left(igual), valor,
                                       QStringLiteral("string"));
    }
    return true;
}

QString GetConfigPDFCreator(const QString &Opciones, const QString &ClaveRegistro)
{
    const auto [raiz, clave] = documentos_oficina::partesClave(ClaveRegistro);
    QStringList lineas;
    // The names are used as they stand between the commas, blanks included. The answer keeps their
    // order, in the "name=value" lines that SetConfigPDFCreator accepts.
    for (const QString &nombre : Opciones.split(u',')) {
        if (nombre.isEmpty())
            continue;
        lineas.append(nombre + u'=' +
                      LeerValorRegistroWindows(raiz, clave, nombre, QStringLiteral("string")));
    }
    return lineas.join(QStringLiteral("\r\n"));
}

// --- Word documents ----------------------------------------------------------------------------

namespace documentos_oficina {

// The bytes of a Word document as a .docx package, from the document's bytes Datos already
// read: a .doc or .rtf document is converted by LibreOffice first.
QByteArray paqueteWord(const QString &Documento, const QByteArray &Datos)
{
    // The bytes decide and not the extension: a package stored under a .doc name is used as it is,
    // without a conversion.
    if (paquete_zip::EsPaqueteZip(Datos))
        return Datos;
    // The folder disappears when this function ends, by which time leerArchivo has the converted
    // document in memory.
    QTemporaryDir carpeta;
    if (!carpeta.isValid())
        throw plat::Error(QStringLiteral("No se puede crear una carpeta temporal."));
    return leerArchivo(convertirConLibreOffice(Documento, QStringLiteral("docx"), carpeta.path()),
                       QStringLiteral("leer el documento convertido"));
}

QByteArray paqueteWord(const QString &Documento)
{
    return paqueteWord(Documento, leerArchivo(Documento, QStringLiteral("leer el documento")));
}

QString nombreDocumento(const QString &Ruta)
{
    return QFileInfo(Ruta).fileName();
}

QString textoConSaltosCRLF(QString Texto)
{
    // Pairs are reduced first: if the lone "\r" were replaced before them, each "\r\n" would
    // become two breaks. "a\r\nb\rc\nd" ends with exactly one "\r\n" between its letters.
    Texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Texto.replace(u'\r', u'\n');
    Texto.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return Texto;
}

// The text of a document: an RTF one through the RTF reader, any other (only when SoloRTF is
// false) as a Word document; a document that cannot be read is warned about and gives nothing.
QString textoDocumento(const QString &Ruta, bool SoloRTF)
{
    try {
        const QByteArray datos = leerArchivo(Ruta, QStringLiteral("leer el documento"));
        // RTF is known by its first bytes, so an RTF text saved as .doc is read here and needs no
        // conversion.
        if (datos.startsWith("{\\rtf"))
            return textoConSaltosCRLF(impresion_textos::textoRTF(datos));
        if (SoloRTF)
            throw plat::Error(QStringLiteral("El archivo no es un documento RTF."));
        // The bytes are handed on to avoid a second reading; the path goes with them because the
        // converter works on the file.
        return documentos_word::TextoDocx(paqueteWord(Ruta, datos));
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No se puede leer el texto del documento \"") +
                     nombreDocumento(Ruta) + QStringLiteral("\". Motivo: ") +
                     QString::fromUtf8(error.what()));
        // An unreadable document and an empty one both give an empty text; only the warning tells
        // them apart.
        return {};
    }
}

} // namespace documentos_oficina

bool ReemplazarValoresDocumentoWord(const QString &PathDocumento, const QString &Valores)
{
    using namespace documentos_oficina;
    try {
        // The values are read before the document is touched. If they hold neither fields nor
        // lines there is nothing to fill in, and the answer is true without even opening the file.
        const documentos_word::ValoresDocumento valores = documentos_word::LeerValores(Valores);
        if (valores.Campos.isEmpty() && valores.Lineas.isEmpty())
            return true;
        // Filling works on a package, so a converted document is stored as one under its old name.
        // A later call recognises it by its bytes.
        const QByteArray relleno =
            documentos_word::RellenarDocx(paqueteWord(PathDocumento), valores);
        // The filled document replaces the old one only at commit(). Any failure before that
        // leaves the original as it was, and the user gets the reason.
        QSaveFile archivo(PathDocumento);
        if (!archivo.open(QIODevice::WriteOnly) || archivo.write(relleno) != relleno.size() ||
            !archivo.commit())
            throw plat::Error(QStringLiteral("No se puede escribir el documento: ") +
                              archivo.errorString() + u'.');
        return true;
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No se han podido rellenar los campos del documento \"") +
                     nombreDocumento(PathDocumento) + QStringLiteral("\". Motivo: ") +
                     QString::fromUtf8(error.what()));
        return false;
    }
}

bool AbrirDocumentoWord(const QString &PathDocumento, const QString &Valores)
{
    // The filling comes first, since the word processor would open the file as it is at that
    // moment. If it fails, the document is not opened half prepared, and the warning has already
    // been shown.
    if (!Valores.trimmed().isEmpty() && !ReemplazarValoresDocumentoWord(PathDocumento, Valores))
        return false;
    if (!AbrirDocumento(PathDocumento))
        return false;
    // The desktop's word processor runs apart from this program: the user says when the
    // document is saved and closed, so that the caller takes the edited file.
    MensajeInformacion(QStringLiteral("Se ha abierto el documento \"") +
                       documentos_oficina::nombreDocumento(PathDocumento) +
                       QStringLiteral("\" en el procesador de textos.\r\nCuando termine, guarde "
                                      "los cambios, cierre el documento y pulse Aceptar."));
    return true;
}

bool ImprimirDocumentoExt(const QString &PathDocumento, const QString &NombreImpresora,
                          const QString &TipoDocumento)
{
    // Success means at least one page printed, so a cancelled printer dialog also answers false. A
    // type other than "PDF" or "DOC", in exactly these capitals, answers false without a message.
    if (TipoDocumento == QLatin1String("PDF"))
        return ImprimirPDF(PathDocumento, NombreImpresora) > 0;
    if (TipoDocumento != QLatin1String("DOC"))
        return false;
    try {
        // The folder has to outlive the printing, because the PDF is read from it until
        // ImprimirPDF returns; it is deleted on leaving the block, also after an exception.
        QTemporaryDir carpeta;
        if (!carpeta.isValid())
            throw plat::Error(QStringLiteral("No se puede crear una carpeta temporal."));
        const QString pdf = documentos_oficina::convertirConLibreOffice(
            PathDocumento, QStringLiteral("pdf"), carpeta.path());
        return ImprimirPDF(pdf, NombreImpresora) > 0;
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No se puede imprimir el documento \"") +
                     documentos_oficina::nombreDocumento(PathDocumento) +
                     QStringLiteral("\". Motivo: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

QString GetTextFromWordDocument(const QString &FullPathDocumento)
{
    // With false, RTF is accepted too and read directly; anything else goes through the Word
    // package.
    return documentos_oficina::textoDocumento(FullPathDocumento, false);
}

QString GetTextFromRTFDocument(const QString &FullPathDocumento)
{
    // With true, a document that does not begin as RTF gives a warning and an empty text, and no
    // conversion is tried.
    return documentos_oficina::textoDocumento(FullPathDocumento, true);
}
