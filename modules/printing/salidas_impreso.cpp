// The engine's outputs that do not run the instruction sections: the "ASCII" text mode (each
// header row brings its own text), the Word documents filled from the header rows (attached
// documents and the "MSWord" model document), and the end of a "PDF:" print, which turns the
// PDF files collected during the print into the target.
//
// Word documents are filled by our own .docx code ("$field$" placeholders) and converted to PDF
// by LibreOffice, headless, with every macro disabled in its profile (convertirConLibreOffice);
// a PDF is printed page by page through ImprimirPDF. Every file made on the way lives in the
// job's private work folder (a QTemporaryDir under the temporary folder), which goes when the
// job ends, whatever happens.
#include "salidas_impreso.h"

#include "destinos_impreso.h"
#include "motor_impresion.h"

#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/rutinas_maquina.h"
#include "common/valores_servicios.h"
#include "data/table.h"
#include "services/conversion_libreoffice.h"
#include "services/documentos_oficina.h"
#include "services/documentos_oficina_word.h"

#include "base/cp1252.h"
#include "base/errors.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "pdf/pdf_union.h"
#include "pdf/pdf_vectorial_writer.h"
#include "sql/sql_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <cmath>

// ---- The layout of a printer's text device -----------------------------------------------------

DisposicionTextoASCII::DisposicionTextoASCII(double AnchoPagina, double AltoPagina,
                                             double AltoFuente, double AnchoMedio,
                                             std::function<double(const QString &)> Ancho)
    : m_anchoPagina(AnchoPagina)
    , m_altoPagina(AltoPagina)
    , m_altoFuente(AltoFuente)
    , m_anchoTab(8 * AnchoMedio)
    , m_ancho(std::move(Ancho))
{}

void DisposicionTextoASCII::NuevaPagina()
{
    m_x = 0;
    m_y = 0;
    m_lineaEscrita = false;
    m_paginaPendiente = true;
}

void DisposicionTextoASCII::NuevaLinea()
{
    const double alto = m_lineaEscrita ? m_altoFuente + 2 : m_altoFuente;
    m_x = 0;
    m_y += alto;
    m_lineaEscrita = false;
    if (m_y > m_altoPagina - 2 * alto)
        NuevaPagina();
}

void DisposicionTextoASCII::Colocar(const QString &Trozo)
{
    QString resto = Trozo;
    while (!resto.isEmpty()) {
        // The longest start of the rest that fits on the line.
        qsizetype cabe = resto.size();
        while (cabe > 0 && m_x + m_ancho(resto.left(cabe)) > m_anchoPagina)
            --cabe;
        if (cabe == 0) {
            if (m_x > 0) {
                NuevaLinea();
                continue;
            }
            cabe = 1; // a character wider than the page still goes somewhere
        }
        if (m_paginaPendiente) {
            m_paginas.emplace_back();
            m_paginaPendiente = false;
        }
        const QString pieza = resto.left(cabe);
        m_paginas.back().push_back({m_x, m_y, pieza});
        m_x += m_ancho(pieza);
        m_lineaEscrita = true;
        resto.remove(0, cabe);
        if (!resto.isEmpty())
            NuevaLinea();
    }
}

void DisposicionTextoASCII::Escribir(const QString &Texto)
{
    QString pieza;
    const auto soltar = [&] {
        if (!pieza.isEmpty())
            Colocar(pieza);
        pieza.clear();
    };
    for (const QChar c : Texto) {
        switch (c.unicode()) {
        case u'\n':
            soltar();
            NuevaLinea();
            break;
        case u'\f':
            soltar();
            NuevaPagina();
            break;
        case u'\r':
            soltar();
            break;
        case u'\t':
            soltar();
            if (m_anchoTab > 0) {
                m_x = (std::floor(m_x / m_anchoTab + 1e-9) + 1) * m_anchoTab;
                if (m_x > m_anchoPagina)
                    NuevaLinea();
            }
            break;
        default:
            pieza += c;
        }
    }
    soltar();
}

bool EsColaTextoCUPS(const QString &MarcaModelo)
{
    const QString m = MarcaModelo.simplified();
    return m.compare(QLatin1String("Local Raw Printer"), Qt::CaseInsensitive) == 0 ||
           m.compare(QLatin1String("Raw Queue"), Qt::CaseInsensitive) == 0 ||
           m.compare(QLatin1String("Raw Raw Queue"), Qt::CaseInsensitive) == 0;
}

std::optional<QString>
DocumentoDeElemento(const QString &Elemento, const QString &Carpeta,
                    const std::function<std::optional<QString>(const QString &)> &Valor,
                    QString &Motivo)
{
    Motivo.clear();
    QString elemento = Elemento.trimmed();
    elemento.replace(u'\\', u'/');
    const qsizetype camp = elemento.indexOf(QLatin1String("Camp="));
    if (camp < 0) {
        if (elemento.isEmpty())
            return std::nullopt;
        return QDir::cleanPath(QDir(Carpeta).filePath(elemento));
    }
    const QString resto = elemento.mid(camp + 5);
    const qsizetype punto = resto.lastIndexOf(u'.');
    const QString campo = punto < 0 ? resto : resto.left(punto);
    const QString extension = punto < 0 ? QString() : resto.mid(punto + 1);
    const std::optional<QString> valor = Valor(campo.trimmed());
    if (!valor)
        return std::nullopt;
    const QString nombre = elemento.left(camp).section(u'/', -1) + valor->trimmed() +
                           (extension.isEmpty() ? QString() : u'.' + extension);
    if (valor->trimmed().isEmpty() || valor->contains(u'/') || valor->contains(u'\\') ||
        valor->contains(QLatin1String("..")) || extension.contains(u'/') ||
        extension.contains(QLatin1String(".."))) {
        Motivo = QStringLiteral("El documento \"") + nombre +
                 QStringLiteral("\" que indica el campo ") + campo.trimmed() +
                 QStringLiteral(" no es un nombre de archivo válido: solo se leen documentos de la "
                                "carpeta de documentos, por su nombre.");
        return std::nullopt;
    }
    return QDir(Carpeta).filePath(nombre);
}

// ---- The engine's outputs ----------------------------------------------------------------------

const QString salidas_impreso::kErrorPDF =
    QStringLiteral("Se ha producido un error al generar el archivo PDF. Motivo: ");

namespace salidas_impreso {

// The text device's font: a fixed pitch of 10 characters an inch.
const QString kFuenteTexto = QStringLiteral("Courier New");
constexpr int kPuntosFuenteTexto = 12;
// The longest value an attached document gets for one placeholder.
constexpr int kLongitudValorAdjunto = 255;

// The folder of the documents the formats name.
QString CarpetaDocumentos()
{
    const QString trabajo = Servicios().DirectorioTrabajo.isEmpty() ? QDir::currentPath()
                                                                    : Servicios().DirectorioTrabajo;
    return QDir::cleanPath(QDir(trabajo).filePath(Servicios().CarpetaDocumentosImpresos));
}

// The values of the current row for the "$field$" placeholders: every field by its name, a
// line break (CR LF, CR or LF) a paragraph break, cut to Longitud characters when above 0.
documentos_word::ValoresCampos ValoresRegistro(const plat::DataSet &Tabla, int Longitud)
{
    documentos_word::ValoresCampos valores;
    for (int i = 0; i < Tabla.FieldCount(); ++i) {
        const plat::Field *campo = Tabla.Fields(i);
        QString texto = campo->AsString();
        texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        texto.replace(u'\r', u'\n');
        if (Longitud > 0)
            texto.truncate(Longitud);
        valores.append({campo->FieldName(), texto});
    }
    return valores;
}

// The Word document Origen (.docx; another kind is made .docx by LibreOffice first) filled with
// Valores and converted to PDF in the folder Carpeta, which it owns; the PDF's path. plat::Error
// with the reason in Spanish, naming the document.
QString DocumentoWordAPDF(const QString &Origen, const documentos_word::ValoresCampos &Valores,
                          const QString &Carpeta)
{
    const QFileInfo origen(Origen);
    if (!origen.isFile())
        throw plat::Error(QStringLiteral("No se encuentra el documento \"") + Origen +
                          QStringLiteral("\"."));
    if (!QDir().mkpath(Carpeta))
        throw plat::Error(QStringLiteral("No se puede crear la carpeta de trabajo ") + Carpeta +
                          u'.');
    QString docx = Origen;
    if (origen.suffix().compare(QLatin1String("docx"), Qt::CaseInsensitive) != 0) {
        const QString convertidos = Carpeta + QStringLiteral("/docx");
        QDir().mkpath(convertidos);
        docx = documentos_oficina::convertirConLibreOffice(Origen, QStringLiteral("docx"),
                                                           convertidos);
    }
    QByteArray relleno;
    try {
        relleno = documentos_word::RellenarDocxDolares(
            documentos_oficina::leerArchivo(docx, QStringLiteral("leer el documento")), Valores);
    } catch (const plat::Error &e) {
        throw plat::Error(QStringLiteral("No se puede abrir el documento \"") + origen.fileName() +
                          QStringLiteral("\": ") + e.message());
    }
    const QString copia = Carpeta + u'/' + origen.completeBaseName() + QStringLiteral(".docx");
    QSaveFile salida(copia);
    if (!salida.open(QIODevice::WriteOnly) || salida.write(relleno) != relleno.size() ||
        !salida.commit())
        throw plat::Error(QStringLiteral("No se puede escribir la copia del documento \"") +
                          origen.fileName() + QStringLiteral("\": ") + salida.errorString());
    plat::WaitCursor reloj;
    return documentos_oficina::convertirConLibreOffice(copia, QStringLiteral("pdf"), Carpeta);
}

// The printer a Word output prints on: the name given, else the default printer.
QString ImpresoraWord(const QString &Impresora)
{
    if (destinos_impreso::EsNombreImpresora(Impresora))
        return Impresora;
    return QPrinterInfo::defaultPrinterName();
}

// Prints a document after the run on the printer the run used. When that was a file (the print
// dialog's "to file", "PDF:" and the file) holding the run's output, the document is added at
// its end (the whole file replaced once joined) instead of written over the run's pages.
void ImprimirTrasTrabajo(const QString &Documento, const QString &Impresora)
{
    if (Impresora.startsWith(destinos_impreso::kPrefijoPDF)) {
        const QString destino = Impresora.mid(destinos_impreso::kPrefijoPDF.size()).trimmed();
        if (QFileInfo::exists(destino)) {
            plat::UnirArchivosPDF({destino, Documento}, destino);
            return;
        }
    }
    ImprimirPDF(Documento, Impresora);
}

// Copies Origen over Destino whole, or leaves Destino as it was.
void CopiarArchivoEntero(const QString &Origen, const QString &Destino)
{
    const QByteArray datos =
        documentos_oficina::leerArchivo(Origen, QStringLiteral("leer el archivo"));
    QSaveFile salida(Destino);
    if (!salida.open(QIODevice::WriteOnly) || salida.write(datos) != datos.size() ||
        !salida.commit())
        throw plat::Error(QStringLiteral("No se puede escribir el archivo ") + Destino +
                          QStringLiteral(": ") + salida.errorString() + u'.');
}

} // namespace salidas_impreso

using namespace salidas_impreso;

QString TfGENELIMP::CarpetaDocumentosWord(bool Pdf, std::unique_ptr<QTemporaryDir> &Propia)
{
    if (Pdf)
        return CarpetaTrabajoImpreso();
    Propia = std::make_unique<QTemporaryDir>(
        QDir(CarpetaTemporalEfectiva()).filePath(QStringLiteral("duvurov-word-XXXXXX")));
    return Propia->isValid() ? Propia->path() : QString();
}

void TfGENELIMP::LiberarArchivosTrabajo()
{
    for (const QString &archivo : std::as_const(m_listaArchivosPDF))
        QFile::remove(archivo);
    m_listaArchivosPDF.clear();
    m_carpetaTrabajo.reset();
}

QString TfGENELIMP::CarpetaTrabajoImpreso()
{
    if (!m_carpetaTrabajo) {
        auto carpeta = std::make_unique<QTemporaryDir>(
            QDir(CarpetaTemporalEfectiva()).filePath(QStringLiteral("duvurov-impreso-XXXXXX")));
        if (!carpeta->isValid())
            throw plat::Error(QStringLiteral("No se puede crear la carpeta de trabajo del "
                                             "impreso: ") +
                              carpeta->errorString());
        m_carpetaTrabajo = std::move(carpeta);
    }
    return m_carpetaTrabajo->path();
}

QString TfGENELIMP::OpcionFormato(const QString &Clave) const
{
    if (!Impreso->Active() || Impreso->Eof())
        return QString();
    return GetValorOpcion(Clave, Impreso->FieldByName(QStringLiteral("Instrucciones"))->AsString())
        .trimmed();
}

QString TfGENELIMP::OpcionImpresoActual(const QString &Clave)
{
    const QString codigo = ProtocoloImpreso().CodigoImpresoActual;
    if (codigo.isEmpty())
        return QString();
    try {
        if (!Impreso->Active())
            Impreso->Open();
        if (!Impreso->FindKey({codigo}))
            return QString();
    } catch (const plat::sql::SqlError &) {
        throw; // a format that cannot be read is no format without the option
    } catch (const plat::Error &) {
        return QString(); // the driver reports a format it cannot read
    }
    return OpcionFormato(Clave);
}

void TfGENELIMP::RecogerPDFPropio(const QString &Nombre)
{
    plat::WaitCursor reloj;
    const QString archivo = QDir(CarpetaTrabajoImpreso()).filePath(Nombre);
    m_pdf->SaveToFile(archivo);
    m_listaArchivosPDF.append(archivo);
}

bool TfGENELIMP::ImprimirTextoASCII(const QString &ImpresoraDeseada)
{
    m_tieneInstrucciones = false;
    m_contadorPaginas = 0;
    try {
        Temporal->Refresh();
        Temporal->First();
    } catch (const plat::Error &e) {
        MensajeAviso(QStringLiteral("No se pueden leer los documentos que se deben imprimir: ") +
                     e.message());
        return false;
    }
    if (Temporal->Eof()) {
        MensajeInformacion(QStringLiteral("¡No hay datos para procesar!"));
        return true;
    }
    if (!Temporal->FindField(QStringLiteral("StreamASCII"))) {
        MensajeAviso(QStringLiteral("El impreso ") + m_codigoFormato +
                     QStringLiteral(" se imprime en modo ASCII y los documentos no tienen el "
                                    "campo StreamASCII con su texto."));
        return false;
    }
    const bool pdf = EsSalidaPDF();
    if (EnImpresora() && !PrepararImpresora(ImpresoraDeseada))
        return false;

    // Every row's text, in order, as the code page 1252 has it.
    QStringList textos;
    while (!Temporal->Eof()) {
        QCoreApplication::processEvents();
        if (Servicios().ListadoCancelado)
            break;
        try {
            textos.append(plat::TextoDeAnsi(plat::TextoAAnsi(
                Temporal->FieldByName(QStringLiteral("StreamASCII"))->AsString())));
        } catch (const plat::Error &) {
            // A row whose text cannot be read is left out; the others print.
        }
        Temporal->Next();
    }

    // A text queue takes the bytes as they are.
    if (EnImpresora() && !m_impresoraFija && m_destinoArchivoImpresora.isEmpty() &&
        EsColaTextoCUPS(QPrinterInfo::printerInfo(m_colaImpresora).makeAndModel())) {
        m_canalTexto = plat::TextoAAnsi(textos.join(QString()));
        m_contadorPaginas = m_canalTexto.isEmpty() ? 0 : 1;
        TerminarTrabajo(!Servicios().ListadoCancelado);
        return true;
    }

    // Drawn pages: the target's resolution and page in pixels.
    double ppp = 0;
    QSizeF pagina;
    if (EnImpresora()) {
        ConfigurarImpresora();
        ppp = m_impresora->resolution();
        pagina = m_impresora->pageLayout().fullRectPixels(m_impresora->resolution()).size();
    } else {
        if (pdf) {
            m_pos.DPI = m_pos.DPI > 0 ? m_pos.DPI : 150;
            ppp = m_pos.DPI;
        } else {
            ppp = 96;
        }
        pagina = QSizeF(m_diseno.PaginaWidth / 25.4 * ppp, m_diseno.PaginaHeight / 25.4 * ppp);
        m_pos.PantallaVisualWidth = int(std::lround(pagina.width()));
        m_pos.PantallaVisualHeight = int(std::lround(pagina.height()));
        m_paginaVisualDimensionada = true;
    }
    QFont fuente(kFuenteTexto);
    fuente.setStyleHint(QFont::TypeWriter);
    fuente.setPixelSize(std::max(1, int(std::lround(kPuntosFuenteTexto * ppp / 72.0))));
    const QFontMetricsF metricas(fuente);
    DisposicionTextoASCII disposicion(
        pagina.width(), pagina.height(), metricas.height(), metricas.averageCharWidth(),
        [&metricas](const QString &Texto) { return metricas.horizontalAdvance(Texto); });
    for (const QString &texto : std::as_const(textos))
        disposicion.Escribir(texto);
    const auto &paginas = disposicion.Paginas();
    if (paginas.empty()) {
        TerminarTrabajo();
        return true;
    }

    plat::WaitCursor reloj;
    std::unique_ptr<QPainter> impresora;
    if (EnImpresora()) {
        impresora = std::make_unique<QPainter>();
        if (!impresora->begin(m_impresora)) {
            MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: no se puede empezar a "
                                        "imprimir en la impresora ") +
                         m_impresora->printerName() + u'.');
            TerminarTrabajo(false);
            return false;
        }
    }
    const double mmPorPixel = 25.4 / ppp;
    for (size_t n = 0; n < paginas.size() && int(n) < kMaxPaginas; ++n) {
        ++m_contadorPaginas;
        QPainter *lienzo = impresora.get();
        std::unique_ptr<QPainter> grabacion;
        if (EnImpresora()) {
            if (n > 0)
                m_impresora->newPage();
        } else if (GrabaPaginas()) {
            // The texts are laid out before any page is drawn, so a page belongs to no single
            // document: no key (the preview prints them all).
            QPicture &grabada = m_almacen->Anadir(
                QSize(int(std::lround(pagina.width())), int(std::lround(pagina.height()))),
                QString());
            grabacion = std::make_unique<QPainter>(&grabada);
            grabacion->fillRect(QRectF(QPointF(0, 0), pagina), Qt::white);
            lienzo = grabacion.get();
        }
        if (pdf) {
            m_pdf->BeginPage(m_diseno.PaginaWidth, m_diseno.PaginaHeight);
            m_pdf->SetFont(kFuenteTexto, kPuntosFuenteTexto, Qt::black, false, false);
        }
        if (lienzo) {
            lienzo->setFont(fuente);
            lienzo->setPen(Qt::black);
        }
        for (const TrozoTextoASCII &trozo : paginas[n]) {
            if (lienzo)
                lienzo->drawText(QPointF(trozo.X, trozo.Y + metricas.ascent()), trozo.Texto);
            if (pdf)
                m_pdf->DrawText(trozo.X * mmPorPixel, trozo.Y * mmPorPixel, trozo.Texto);
        }
    }
    const bool terminado = !impresora || impresora->end();
    if (!terminado)
        MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: la impresora ") +
                     m_impresora->printerName() + QStringLiteral(" no ha aceptado el trabajo."));
    impresora.reset();
    TerminarTrabajo(terminado && !Servicios().ListadoCancelado);
    return true;
}

void TfGENELIMP::ImprimirWord(const QString &Impresora)
{
    const QString opcion = OpcionFormato(QStringLiteral("DocumentosAdjuntos"));
    if (opcion.isEmpty() || opcion == QLatin1String("Auto"))
        return;
    QStringList elementos;
    for (const QString &e : opcion.split(u',')) {
        if (!e.trimmed().isEmpty())
            elementos.append(e.trimmed());
    }
    const bool pdf = ImpresoraIncondicional.startsWith(destinos_impreso::kPrefijoPDF);
    const QString impresora = ImpresoraWord(Impresora);
    const QString documentos = CarpetaDocumentos();
    // Printed documents need their files only while they print.
    std::unique_ptr<QTemporaryDir> propia;
    const QString carpeta = CarpetaDocumentosWord(pdf, propia);
    const auto valorCampo = [this](const QString &Campo) -> std::optional<QString> {
        const plat::Field *campo = Temporal->FindField(Campo);
        if (!campo)
            return std::nullopt;
        return campo->AsString();
    };

    int numero = 0;
    Temporal->First();
    while (!Temporal->Eof()) {
        if (Servicios().ListadoCancelado)
            break;
        const documentos_word::ValoresCampos valores =
            ValoresRegistro(*Temporal, kLongitudValorAdjunto);
        for (const QString &elemento : std::as_const(elementos)) {
            QString motivo;
            const std::optional<QString> ruta =
                DocumentoDeElemento(elemento, documentos, valorCampo, motivo);
            if (!ruta) {
                if (!motivo.isEmpty())
                    MensajeAviso(motivo);
                continue;
            }
            try {
                if (carpeta.isEmpty())
                    throw plat::Error(QStringLiteral("No se puede crear una carpeta temporal."));
                const QString documento = DocumentoWordAPDF(
                    *ruta, valores,
                    carpeta + QStringLiteral("/OKTPDFCreatorTempWord") + QString::number(numero));
                if (pdf)
                    m_listaArchivosPDF.append(documento);
                else
                    ImprimirTrasTrabajo(documento, impresora);
            } catch (const plat::Error &e) {
                MensajeAviso(kErrorPDF + e.message());
            }
            ++numero;
        }
        Temporal->Next();
    }
}

void TfGENELIMP::ImprimirWordDocumentoModelo(const QString &Impresora)
{
    QString modelo = OpcionFormato(QStringLiteral("DocumentoModelo"));
    if (modelo.isEmpty())
        return;
    modelo = QDir::cleanPath(QDir(CarpetaDocumentos()).filePath(modelo.replace(u'\\', u'/')));
    Temporal->Refresh();
    Temporal->First();
    if (Temporal->Eof()) {
        MensajeInformacion(QStringLiteral("¡No hay datos para procesar!"));
        return;
    }
    const bool pdf = ImpresoraIncondicional.startsWith(destinos_impreso::kPrefijoPDF);
    const QString impresora = ImpresoraWord(Impresora);
    if (!pdf && impresora.isEmpty()) {
        MensajeAviso(QStringLiteral("No hay ninguna impresora instalada en este equipo: no se ha "
                                    "impreso el documento."));
        return;
    }
    std::unique_ptr<QTemporaryDir> propia;
    const QString carpeta = CarpetaDocumentosWord(pdf, propia);
    if (carpeta.isEmpty())
        throw plat::Error(QStringLiteral("No se puede crear una carpeta temporal."));
    for (int numero = 0; !Temporal->Eof(); ++numero) {
        QCoreApplication::processEvents();
        if (Servicios().ListadoCancelado)
            break;
        // A model that cannot be filled or converted ends the output with its reason.
        const QString documento = DocumentoWordAPDF(
            modelo, ValoresRegistro(*Temporal, 0),
            carpeta + QStringLiteral("/OKTPDFCreatorTempWord") + QString::number(numero));
        if (pdf)
            m_listaArchivosPDF.append(documento);
        else
            ImprimirPDF(documento, impresora);
        ++m_contadorPaginas;
        Temporal->Next();
    }
}

bool TfGENELIMP::FinalizarPDF(const QString &Destino)
{
    const QStringList archivos = std::exchange(m_listaArchivosPDF, {});
    const auto borrar = [&] {
        for (const QString &archivo : archivos)
            QFile::remove(archivo);
        m_carpetaTrabajo.reset();
    };
    if (archivos.isEmpty()) {
        borrar();
        return false;
    }
    // The whole document is made in the work folder first; only the finished file is copied
    // next to the target and renamed over it (nothing partial is ever left beside it), in the
    // step that logs the run's documents.
    bool publicado = false;
    try {
        plat::WaitCursor reloj;
        QString completo = archivos.first();
        if (archivos.size() > 1) {
            completo = QDir(CarpetaTrabajoImpreso()).filePath(QStringLiteral("OKTPDFUnion.pdf"));
            plat::UnirArchivosPDF(archivos, completo);
        }
        publicado = PublicarConRegistro([&] {
            CopiarArchivoEntero(completo, Destino);
            return true;
        });
        if (completo != archivos.first())
            QFile::remove(completo);
    } catch (const plat::Error &e) {
        borrar();
        throw plat::Error(kErrorPDF + e.message());
    }
    borrar();
    return publicado;
}
