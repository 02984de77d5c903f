#pragma once

#include "almacen_paginas.h"
#include "diseno_impreso.h"

#include "base/component.h"

#include <QImage>
#include <QPicture>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class TOKTDataSource;
class TOKTTable;
namespace plat {
class DataSet;
class TPdfVectorialWriter;
class TPrintBarcode;
} // namespace plat

// The values a caller sets before it creates the print engine, kept between jobs until the next
// caller changes them. Destroying an engine resets OmitirDialogoImpresora, NombreFormLlamadaImpreso
// and TextoCuerpoImpreso; every caller sets the other two itself.
struct GlobalesImpreso
{
    // Show the documents in the preview instead of printing them.
    bool VisualizacionPreviaImpreso = false;
    // IMPRESO.Codigo of the format to use.
    QString CodigoImpresoActual;
    // The calling form's name; "fGENEIMPR" (the format editor) makes the run a simulation.
    QString NombreFormLlamadaImpreso;
    // No printer dialog when the printer is the default one, no question for the first label.
    bool OmitirDialogoImpresora = false;
    // Printed large across the body of every page ("PROVISIONAL"); empty or "Ninguna": nothing.
    QString TextoCuerpoImpreso;
};
GlobalesImpreso &ProtocoloImpreso();

// The print engine: one instance per print job. The caller sets ProtocoloImpreso(), creates the
// engine, creates and fills the header table Temporal and the line table LTemporal (whose key is
// the header's key, then Linea and LineaMemo, and whose master is the header through DataSource1),
// optionally sets ImpresoraIncondicional (a printer name, or "PDF:" and a file path), calls
// ImprimirDocumento and frees the engine, which drops both tables.
//
// A run walks the header rows; each document prints as many copies as asked, each as pages made
// of the header section, the line rows, the carried-totals footer on pages whose lines continue,
// the document footer once and the page footer on every page. Pages go to one target:
//
//   Dispositivo "Impresora"  the printer, through Qt's print support (a QPrinter, which tests
//                            point at a PDF file);
//   Dispositivo "Pantalla"   the page store (recorded pages for the preview), and for a "PDF:"
//                            target the PDF writer as well, whose document is saved to the
//                            target when the run ends (written whole, then renamed; a run that
//                            is cancelled or fails leaves no file).
//
// Every message is Spanish and shown through the presenter; a failed save throws plat::Error to
// the caller, with the previous target file untouched.
class TfGENELIMP : public plat::Component
{
public:
    // Owned by the application unless Propietario is given (the work tables are named after the
    // engine and its owner).
    explicit TfGENELIMP(plat::Component *Propietario = nullptr);
    ~TfGENELIMP() override;

    TOKTTable *const Temporal;
    TOKTDataSource *const DataSource1;
    TOKTTable *const LTemporal;
    TOKTTable *const Impreso;

    // A printer name that overrides the format's, or "PDF:" followed by the PDF file to write.
    QString ImpresoraIncondicional;

    // The whole job: every document of the header table, with the format of the protocol.
    void ImprimirDocumento();

    // Set by the caller of a printer run that is not a real device (tests and exports): the
    // printer the run draws on instead of the one it would choose. Not owned.
    void UsarImpresora(QPrinter *Impresora) { m_impresoraFija = Impresora; }

    // What the last run produced: pages started, the printer used for the documents'
    // attachments.
    int ContadorPaginas() const { return m_contadorPaginas; }
    QSize TamanoPaginaVisual() const;
    const QString &ImpresoraParaDocumentosAdjuntos() const { return m_impresoraAdjuntos; }

    // The layout the format's system section left (for the format editor and tests).
    const DisenoPagina &Diseno() const { return m_diseno; }

    // Parts joined by "+": quoted literals ("CHR(13)CHR(10)" a line break), fields of Tabla;
    // "\\+" stands for itself. plat::Error for a field Tabla lacks.
    static QString EvaluarConcatenacion(const QString &Concatenacion, plat::DataSet &Tabla);

    // The largest number of pages the page store holds.
    static constexpr int kMaxPaginas = TAlmacenPaginas::kMaxPaginas;

    // ---- The preview (vista_previa_motor.cpp) -------------------------------------------------
    // A preview run records its pages in the page store and, when it drew any, shows them in the
    // preview window (TfVistaPreviaImpreso) until the user closes it; the pages are then freed.
    // From the window the user prints every document, or only the document of the page shown,
    // to the printer (the preview keeps its pages and page count), exports the header and line
    // records to a spreadsheet, or writes the whole document again into a PDF file.
    //
    // The pages of the run, each with the position key (TModuloDatos::PosicionActual) of the
    // header row it belongs to.
    const TAlmacenPaginas &Paginas() const { return *m_almacen; }
    QStringList ListaClavesTemporal() const { return m_almacen->Claves(); }
    // Set while only the document of one page of the preview is printed: the driver skips every
    // header row whose position key is not that page's.
    bool ImprimirDocumentoDePaginaActual() const { return m_imprimirDocumentoDePaginaActual; }
    // The preview's actions, also for a caller that shows the pages itself. Pagina 0 prints
    // every document.
    void ImprimirDesdeVistaPrevia(int Pagina);
    // plat::Error when the file cannot be written; the preview's pages stay as they are.
    void ExportarPDFDesdeVistaPrevia(const QString &Archivo);
    void ExportarExcelDesdeVistaPrevia();

private:
    struct Acumulador
    {
        QString Nombre;
        double Valor = 0;
    };

    // Preparation and the walk over the documents.
    void ProcesarImpreso();
    bool CargarFormato(const QString &Codigo);
    bool SepararInstrucciones();
    bool PrepararImpresora(const QString &ImpresoraDeseada);
    void ConfigurarImpresora();
    bool ImprimirDocumentoActual();
    void PasarPagina();
    void NuevaPagina(const QString &Destino);
    void NuevaHojaImpresora();
    void TerminarTrabajo();
    void EnviarCanalTexto();

    // Sections.
    void EjecutarSeccion(const QStringList &Seccion);
    void EjecutarCabecera();
    void EjecutarLineas();
    void EjecutarPieSumaYSigue();
    void EjecutarPie();
    void EjecutarPiePagina();
    void AjustarPieSumaYSigueContinuo();
    void EstirarMarcosCabecera();
    void EjecutarInstruccion(const QString &Linea);

    // Elements.
    void ElementoText(double X, double Y, double Ancho, QString Texto, QString Justificacion);
    void TextoDelElemento(const QStringList &Argumentos, const QString &Texto);
    void ElementoVari(const QStringList &Argumentos);
    void ElementoRect(const QStringList &Argumentos);
    void ElementoLine(const QStringList &Argumentos);
    void ElementoFont(const QStringList &Argumentos);
    void ElementoGraf(const QStringList &Argumentos);
    void ElementoCamp(const QStringList &Argumentos);
    void ElementoSuma(const QStringList &Argumentos);
    void ElementoConc(const QStringList &Argumentos);
    void ElementoCBar(const QStringList &Argumentos);
    void ElementoDMtx(const QStringList &Argumentos);
    void ElementoQRCd(const QStringList &Argumentos);
    void DibujarImagen(const QImage &Imagen, double X1, double Y1, double X2, double Y2,
                       bool Estirar);
    void SimboloFallido(const QString &Elemento, const QString &Motivo);
    void SumarLinea();

    // The drawing surface of the current output and its font.
    QPainter *Lienzo();
    double PixelesPorPunto() const;
    int ResolucionPagina() const;
    QFont FuenteQt() const;
    void FuentePDF();
    bool EsSalidaPDF() const;
    bool EnImpresora() const { return m_dispositivo == QLatin1String("Impresora"); }
    plat::DataSet *TablaDeDatos();
    QString ValorCampo(plat::DataSet &Tabla, const QString &Campo) const;

    // Position mapping of the current output.
    double PosX(double X) const;
    double PosY(double Y) const;
    double DispositivoX(double P) const;
    double DispositivoY(double P) const;

    void CerrarPintor();
    void VaciarPaginas();
    void GuardarPDF(const QString &Destino);

    DisenoPagina m_diseno;
    EstadoPosicion m_pos;
    FuenteImpresion m_fuente;
    QString m_dispositivo;
    QString m_codigoFormato;
    QString m_modo;
    QString m_descripcion;
    QString m_formato;
    QChar m_delimitador;
    QStringList m_instrucSis, m_instrucCab, m_instrucLin, m_instrucPieSumaYSigue, m_instrucPie,
        m_instrucPiePag;
    QStringList m_pieSumaYSigueFormato;
    bool m_tieneInstrucciones = false;
    bool m_simulacion = false;
    QString m_instruccion;
    std::array<Acumulador, 100> m_acumuladores;

    int m_numeroPagina = 0;
    int m_contadorPaginas = 0;
    int m_numeroCopias = 0;
    int m_numeroCopia = 1;
    int m_posicionPrimeraEtiqueta = 1;
    bool m_primeraHoja = true;
    bool m_avisoPaginasContestado = false;
    bool m_paginaVisualDimensionada = false;
    bool m_formatoInvalido = false;
    QString m_impresoraAdjuntos;

    // The preview (vista_previa_motor.cpp).
    void DibujarReglaPrevisualizacion();
    void MostrarVistaPrevia();
    bool GrabaPaginas() const;
    QString ClaveDocumentoActual();
    bool SaltarDocumentoVistaPrevia();
    std::unique_ptr<TAlmacenPaginas> m_almacen = std::make_unique<TAlmacenPaginas>();
    bool m_imprimirDocumentoDePaginaActual = false;
    bool m_exportandoVistaPrevia = false;
    QString m_clavePaginaActual;
    QString m_marcaClaveDocumento, m_claveDocumento;
    std::unique_ptr<QPainter> m_pintorPagina;
    std::unique_ptr<QPrinter> m_impresoraPropia;
    QPrinter *m_impresoraFija = nullptr;
    QPrinter *m_impresora = nullptr;
    std::unique_ptr<QPainter> m_pintorImpresora;
    std::unique_ptr<plat::TPdfVectorialWriter> m_pdf;
    // The linear barcode drawn by every CBar element, made on first use.
    std::unique_ptr<plat::TPrintBarcode> m_codigoBarras;
    // Symbols of a fiscal document that could not be drawn, told to the user when the run ends.
    QStringList m_avisosSimbolos;
    // Text mode: the bytes of the job, sent to the printer whole when the job ends.
    QByteArray m_canalTexto;
};
