#pragma once

#include "almacen_paginas.h"
#include "diseno_impreso.h"

#include "base/component.h"

#include <QImage>
#include <QPicture>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class TOKTDataSource;
class TOKTTable;
class TfVistaPreviaImpreso;
namespace plat {
class DataSet;
class Field;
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
//   Dispositivo "Impresora"  the printer: the job is drawn through Qt's print support into a
//                            PDF file of the job's work folder and, once complete, handed to
//                            the printer's queue by the CUPS client (lp), or copied whole to
//                            the file chosen in the print dialog ("PDF:" and the file); a
//                            printer the caller gives (UsarImpresora: tests, exports) is drawn
//                            on directly. Text mode sends its bytes as one raw job;
//   Dispositivo "Pantalla"   the page store (recorded pages for the preview), and for a "PDF:"
//                            target the PDF writer as well, whose document is saved to the
//                            target when the run ends (written whole in the work folder, then
//                            copied beside the target and renamed over it; a run that is
//                            cancelled, fails or is killed leaves no file, and a run that
//                            draws no page says that it wrote none).
//
// The print control log (control_impresion.cpp) names the documents of a run in the step that
// makes its output final. Symbols that could not be drawn are told when the run ends, each with
// its document. Every message is Spanish and shown through the presenter; a failed save throws
// plat::Error to the caller, with the previous target file untouched.
// ---- TicketBAI block (ticketbai_impreso.cpp) ----
// The paper width the TicketBAI block is placed on (millimetres) and whether it goes to the right
// edge of the frames (landscape and wide custom sizes) instead of the paper's centre, by
// IMPRESO.Formato.
struct AnchoTicketBAI
{
    int Ancho = 210;
    bool ADerecha = false;
};
AnchoTicketBAI AnchoPapelTicketBAI(const QString &Formato);
// A footer section moved up by Distancia millimetres: the vertical positions of its elements
// become Trunc(value + 1) - Distancia; Maximo grows to the largest Trunc(value + 1) read.
QStringList SubirLineasPie(const QStringList &Pie, int Distancia, int &Maximo);

// ---- Barcodes of a PDF run (simbolos_impreso.cpp) ----
// A PDF is printed later on some printer, which draws each bar and space in whole dots of its
// own: a module that is not a whole number of its dots comes out one dot wider or narrower
// from bar to bar, and at a thermal label printer's 203 dpi a 0.2 mm module (1.6 dots) no
// longer reads. So a PDF run lays its linear barcodes out on the dot grid of the printer the
// format names (IMPRESO.ImpresoraPorDefecto, when this computer has it): every module a whole
// number of its dots, every edge on a dot boundary of the page. A format that names no such
// printer gets 203 dpi, the coarsest resolution labels are printed at: modules whole at 203
// dpi are at least two of its dots and stay at least 2.9 dots on any finer printer, whereas
// whole dots of a finer grid fall between a label printer's dots.
inline constexpr int kResolucionCodigosPDFPredeterminada = 203;
// The resolution of the printer Impresora of this computer (the coarsest its model supports),
// or kResolucionCodigosPDFPredeterminada when the name is empty, "PDF:...", names no printer
// here, or a printer whose model gives no resolution (a raw queue).
int ResolucionCodigosPDF(const QString &Impresora);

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

    // The largest number of pages the page store holds.
    static constexpr int kMaxPaginas = TAlmacenPaginas::kMaxPaginas;

    // ---- The preview (vista_previa_motor.cpp) -------------------------------------------------
    // A preview run records its pages in the page store and, when it drew any, shows them in the
    // preview window (TfVistaPreviaImpreso) until the user closes it; the pages are then freed.
    // From the window the user prints every document, or only the document of the page shown,
    // to the printer (the preview keeps its pages and page count), exports the header and line
    // records to a spreadsheet, or writes the whole document again into a PDF file.
    //
    // The pages of the run, each with the position key (DatosPosicionesTabla::PosicionActual) of
    // the header row it belongs to.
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
    bool TerminarTrabajo(bool Completo = true);
    void AvisarSimbolosFallidos();
    bool EnviarCanalTexto();
    bool EnviarTrabajoImpresora();
    bool EnviarACola(const QStringList &Opciones, const QString &Archivo, const QByteArray &Datos);
    bool PublicarArchivoImpresora();

    // Sections.
    void EjecutarSeccion(const QStringList &Seccion);
    void EjecutarCabecera();
    void EjecutarLineas();
    void EjecutarPieSumaYSigue();
    void EjecutarPie();
    void EjecutarPiePagina();
    void AjustarPieSumaYSigueContinuo();
    void EstirarMarcosCabecera();
    void AjustarMarcosCabecera(int Distancia);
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

    // ---- TicketBAI block (ticketbai_impreso.cpp) ----
    // The company is under TicketBAI (general parameter TieneTicketBAI "SI") and the format's
    // Directiva says so.
    bool ReglasTicketBAI() const;
    // ReglasTicketBAI and the header table carries IdTicketBAI and QRTicketBAI.
    bool TieneBloqueTicketBAI() const;
    // Why a format cannot carry the block (no AlturaLinea to measure its room); empty when fine.
    QString ComprobarTicketBAI() const;
    // The identifier and the QR code of the current document at the foot of its line area, on
    // this page when its lines leave 40 mm, else on a page of its own with a notice; moves the
    // document footer up 40 mm for this copy (the driver keeps and restores the format's lines).
    void ImprimirPaginaTicketBAI();
    // Under the TicketBAI rules a fiscal symbol that could not be drawn stops the run: nothing is
    // written nor printed and the user is told why. True when the run must stop.
    bool DetenerPorSimbolosFiscales();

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
    // The preview's window over m_almacen with the run's actions.
    std::unique_ptr<TfVistaPreviaImpreso> CrearVentanaVistaPrevia();
    // Once a preview run has recorded its first page, the window opens over it while the run
    // draws the rest (MostrarVistaPrevia then makes it modal); nothing for any other run.
    void AbrirVistaPreviaConPrimeraPagina();
    std::unique_ptr<TfVistaPreviaImpreso> m_ventanaPrevia;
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
    // The printer resolution (dots per inch) whose dots a PDF run's barcodes are laid out on
    // (ResolucionCodigosPDF).
    int m_resolucionCodigosPDF = kResolucionCodigosPDFPredeterminada;
    // Symbols of a fiscal document that could not be drawn, told to the user when the run ends.
    QStringList m_avisosSimbolos;
    // Other symbols that could not be drawn, each with its document, told when the run ends.
    QStringList m_simbolosFallidos;
    // Text mode: the bytes of the job, sent to the printer whole when the job ends.
    QByteArray m_canalTexto;
    // The printer's queue of the program's own job, the work file its pages are drawn into, and
    // the file the user chose to print to instead of a queue (the print dialog's "to file").
    QString m_colaImpresora;
    QString m_archivoImpresora;
    QString m_destinoArchivoImpresora;
    // The run told the user that there was nothing to print.
    bool m_sinDatos = false;
    // The run was stopped so that nothing of it comes out (a fiscal symbol missing).
    bool m_trabajoAbandonado = false;

    // ---- Text, Word and PDF-merge outputs (salidas_impreso.cpp), documents with their stored
    // attachments (adjuntos_impreso.cpp) --------------------------------------------------------
public:
    // Every document of the header table printed alone, each followed by the files stored for
    // it in BLOBTAB (the format's "DocumentosAdjuntos=Auto" and "ConexionDocumentosAdjuntos"):
    // on the printer, or joined into the "PDF:" target in order (document, its attachments,
    // next document). plat::Error when the target cannot be written.
    void ImprimirDocumentoConAdjuntos();
    // The PDF files collected for the current "PDF:" print, in the order they join the target.
    const QStringList &ListaArchivosPDF() const { return m_listaArchivosPDF; }

private:
    // "ASCII" mode: the header rows' StreamASCII texts laid out as a printer's text device lays
    // them out, to the printer (raw bytes to a text queue), the page store or the PDF writer.
    // False when the run produced nothing it must report (a cancelled dialog, no printer).
    bool ImprimirTextoASCII(const QString &ImpresoraDeseada);
    // The Word documents the format's "DocumentosAdjuntos" lists, filled per header row and
    // printed on Impresora, or collected as PDFs for a "PDF:" target.
    void ImprimirWord(const QString &Impresora);
    // "MSWord" mode: the format's "DocumentoModelo" filled once per header row, printed or
    // collected. plat::Error when the model cannot be filled or converted: nothing is printed.
    void ImprimirWordDocumentoModelo(const QString &Impresora);
    // The collected files become the target: one copied, several joined; all of them removed.
    // False when none was collected; plat::Error when the target cannot be written (it is then
    // left as it was).
    bool FinalizarPDF(const QString &Destino);
    // The job's private work folder under the temporary folder, made on first use and removed
    // with everything in it when the job ends.
    QString CarpetaTrabajoImpreso();
    // Where the Word documents of a job are filled: the job's work folder for a "PDF:" target
    // (their PDFs are collected there), else a private folder of their own in Propia, removed
    // once they have printed. Empty when that folder cannot be made.
    QString CarpetaDocumentosWord(bool Pdf, std::unique_ptr<QTemporaryDir> &Propia);
    // The collected files and the work folder removed (the end of every job).
    void LiberarArchivosTrabajo();
    // The value of an option line of the current format's instructions, or of the protocol's
    // format (CodigoImpresoActual) before a run has loaded one; empty when there is none. A
    // format the database cannot give is an error (plat::sql::SqlError), never "no option".
    QString OpcionFormato(const QString &Clave) const;
    QString OpcionImpresoActual(const QString &Clave);
    // The engine's own drawn document saved into the work folder and collected.
    void RecogerPDFPropio(const QString &Nombre);

    QStringList m_listaArchivosPDF;
    std::unique_ptr<QTemporaryDir> m_carpetaTrabajo;

    // ---- Print control: the log of printed documents (control_impresion.cpp) ----
public:
    // Whether the current header row may be printed with the loaded format, by the effective
    // control mode of the format's control table and the latest row of CTRLIMPR for the format
    // and the row's key (the values of the header table's first key joined by "|"); a print
    // that goes ahead is logged once the run's output is final (PublicarConRegistro). A refusal
    // has been told to the user. Always true for the editor's simulation, a preview, the mode
    // "Ninguno" and a header table without a key.
    bool ComprobarControlImpresion();
    // The effective control mode of the loaded format ("Ninguno", "Advertencia", "Bloqueo",
    // "... solo para Eliminar"), read once per format.
    QString ModoControlImpresion();

private:
    // Whether a document follows the one just printed, on the printer: the rows the control
    // refuses are passed over first, so no sheet is started for them. A row of another format
    // counts as one (it is checked once its format is loaded).
    bool HayOtroDocumentoQueImprimir();
    // The step that makes the run's output final (the PDF file saved, the printer's job handed
    // over), run together with the log of the documents the run printed: one transaction holds
    // the log's write turn, checks again that no other station printed a blocked document in
    // the meantime, appends the rows, runs Publicar and commits. False, after a message, when
    // the output was not made final (another station printed one of the documents first, the
    // log cannot be written, Publicar failed or threw): nothing is then logged. Publicar returns
    // false after telling the user why, or throws plat::Error.
    bool PublicarConRegistro(const std::function<bool()> &Publicar);
    // The run's documents logged so far are forgotten (a run that ends without output).
    void DescartarRegistrosPendientes() { m_registrosPendientes.clear(); }
    struct RegistroPendiente
    {
        QString Formato;
        QString Tabla;
        QString Clave;
        bool Bloqueo = false;
    };
    // The documents of the current run that go ahead, to be logged when its output is final.
    std::vector<RegistroPendiente> m_registrosPendientes;
    QString m_formatoControl; // the format whose mode m_controlImpresion holds
    QString m_controlImpresion;
    // The current row was checked already, by HayOtroDocumentoQueImprimir.
    bool m_controlAdelantado = false;

    // ---- Data elements: fields and memos, linked tables, analysis groups, expressions and
    // running totals (datos_impreso.cpp) ----
public:
    // Parts joined by "+": quoted literals ("CHR(13)CHR(10)" a line break), linked fields
    // ("TABLA.Campo", "TABLA.enlace.Campo"), fields of Tabla; "\\+" stands for itself.
    // plat::Error for a field Tabla lacks.
    QString EvaluarConcatenacion(const QString &Concatenacion, plat::DataSet &Tabla);
    // Closes and frees the tables opened for linked fields. The preview calls it when it closes
    // (the engine's destructor too); a later linked field opens its table again.
    void LiberarTablasVinculadas();
    // The value of an analysis group ("GrupoAnalisisNN" declared by the format) for the current
    // record of Tabla; Resultado stays as it was when the format does not declare it.
    void ValorGrupoAnalisis(const QString &Nombre, plat::DataSet &Tabla, QString &Resultado);
    // The text of a linked field for the current record of Tabla, or empty.
    QString ValorCampoVinculado(const QString &Referencia, plat::DataSet &Tabla);

private:
    void ElementoCampVinculado(const QStringList &Argumentos, plat::DataSet &Tabla);
    void ElementoExpr(const QStringList &Argumentos);
    void ElementoISum(const QStringList &Argumentos);
    void ElementoAsci(const QStringList &Argumentos);
    void ImprimirCampoMemo(const QStringList &Argumentos, plat::DataSet &Origen,
                           plat::DataSet &Actual);
    // The pooled table of a table name as SQL writes it ("dbo.ARTICULO"), opened on first use;
    // nullptr for a name that is no table of the company's database or cannot be opened.
    TOKTTable *TablaVinculada(const QString &NombreTabla);
    // The field of a linked reference on the record the Conexion lines point to, or nullptr.
    const plat::Field *CampoVinculado(const QString &Referencia, plat::DataSet &Tabla);
    bool PosicionarTablaVinculada(TOKTTable &Vinculada, plat::DataSet &Actual,
                                  const QString &Enlace);
    QString ValorClaveConexion(const QString &Clave, plat::DataSet &Actual);
    // A field's text as the data elements print it: dates, times, numbers with the format's
    // mask (Formatos: number, negative and zero formats), part Parte of a text (from 1).
    QString TextoCampoImpreso(const plat::Field &Campo, const QStringList &Formatos,
                              int Parte) const;
    // A real with the format's mask, else with the standard template of NombrePlantilla.
    QString TextoNumeroImpreso(double Valor, const QStringList &Formatos,
                               const QString &NombrePlantilla) const;
    bool EsFilaContinuacion() const;
    static QString ParametroGeneralImpreso(const QString &Campo);

    // Tables of linked fields by name, open for the engine's life (or until the preview closes).
    std::map<QString, std::unique_ptr<TOKTTable>> m_tablasVinculadas;
    // Continuation rows were written while the current line row printed: the walk reads the
    // line table again before it goes on.
    bool m_filasMemoEscritas = false;
};
