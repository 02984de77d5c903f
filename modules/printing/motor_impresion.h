#pragma once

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

    // What the last run produced: pages started, the page store (preview runs), the printer
    // used for the documents' attachments.
    int ContadorPaginas() const { return m_contadorPaginas; }
    const std::vector<QPicture> &Paginas() const { return m_paginas; }
    QSize TamanoPaginaVisual() const;
    const QString &ImpresoraParaDocumentosAdjuntos() const { return m_impresoraAdjuntos; }

    // The layout the format's system section left (for the format editor and tests).
    const DisenoPagina &Diseno() const { return m_diseno; }

    // Parts joined by "+": quoted literals ("CHR(13)CHR(10)" a line break), fields of Tabla;
    // "\\+" stands for itself. plat::Error for a field Tabla lacks.
    static QString EvaluarConcatenacion(const QString &Concatenacion, plat::DataSet &Tabla);

    // The largest number of pages the page store holds.
    static constexpr int kMaxPaginas = 10000;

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

    std::vector<QPicture> m_paginas;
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
