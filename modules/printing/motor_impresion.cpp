#include "motor_impresion.h"

#include "destinos_impreso.h"

#include "etiquetas_formato.h"
#include "geometria_impreso.h"
#include "instrucciones_impreso.h"
#include "vista_previa_impreso.h"

#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/table.h"
#include "services/documentos_registro.h"

#include "barcode/codigo_barras.h"
#include "base/errors.h"
#include "base/wait_cursor.h"
#include "pdf/pdf_vectorial_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <utility>

namespace {

const QString kPantalla = QStringLiteral("Pantalla");
const QString kImpresora = QStringLiteral("Impresora");
using destinos_impreso::EsNombreImpresora;
using destinos_impreso::kNinguna;
using destinos_impreso::kPredeterminada;
using destinos_impreso::kPrefijoPDF;
const QString kPorDefecto = QStringLiteral("Por Defecto");
constexpr int kPaginasAviso = 25;

// The width of the page images the preview shows, for a 210 mm page.
constexpr int kAnchoVisualA4 = 794;

} // namespace

GlobalesImpreso &ProtocoloImpreso()
{
    static GlobalesImpreso globales;
    return globales;
}

TfGENELIMP::TfGENELIMP(plat::Component *Propietario)
    : plat::Component(Propietario ? Propietario : &plat::Component::Application())
    , Temporal(new TOKTTable(this))
    , DataSource1(new TOKTDataSource(this))
    , LTemporal(new TOKTTable(this))
    , Impreso(new TOKTTable(this))
{
    // The work tables are named after the engine; a second engine alive at the same time (a
    // preview left open while another job prints) takes a name of its own.
    QString nombre = QStringLiteral("fGENELIMP");
    for (int n = 2; Owner()->FindComponent(nombre); ++n)
        nombre = QStringLiteral("fGENELIMP") + QString::number(n);
    SetName(nombre);
    Temporal->SetName(QStringLiteral("Temporal"));
    // The driver walks every header row: the table is read whole, never a window of it.
    Temporal->Mostrar100Percent = true;
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Temporal);
    LTemporal->SetName(QStringLiteral("LTemporal"));
    LTemporal->SetMasterSource(DataSource1);
    Impreso->SetName(QStringLiteral("Impreso"));
    Impreso->SetDatabaseName(QStringLiteral("Database"));
    Impreso->SetTableName(QStringLiteral("IMPRESO"));
    // The components are complete: the data source now keeps the lines on the current header.
    LoadedAll();

    // A new engine starts uncancelled, whatever a listing left in the flag.
    Servicios().ListadoCancelado = false;
    GlobalesImpreso &g = ProtocoloImpreso();
    if (!g.CodigoImpresoActual.isEmpty()) {
        try {
            Impreso->Open();
            if (Impreso->FindKey({g.CodigoImpresoActual})) {
                const QString modo = Impreso->FieldByName(QStringLiteral("Modo"))->AsString();
                if (modo == QLatin1String("ASCII") || modo == QLatin1String("MSWord"))
                    g.VisualizacionPreviaImpreso = false;
            }
        } catch (const plat::Error &) {
            // The driver reports a format it cannot read.
        }
    }
    if (!g.OmitirDialogoImpresora)
        g.OmitirDialogoImpresora =
            ParametroGeneralImpreso(QStringLiteral("SolicitarDialogoImpresora")) ==
            QLatin1String("NO");
}

TfGENELIMP::~TfGENELIMP()
{
    CerrarPintor();
    LiberarTablasVinculadas();
    for (TOKTTable *tabla : {LTemporal, Temporal}) {
        try {
            if (tabla == Temporal || tabla->Active()) {
                tabla->Close();
                if (!tabla->TableName().isEmpty())
                    tabla->DeleteTable();
            }
        } catch (const plat::Error &) {
            // A table that cannot be dropped is left to the next job of this station, which
            // makes its own work tables anew.
        }
    }
    GlobalesImpreso &g = ProtocoloImpreso();
    g.OmitirDialogoImpresora = false;
    g.NombreFormLlamadaImpreso.clear();
    g.TextoCuerpoImpreso.clear();
}

QSize TfGENELIMP::TamanoPaginaVisual() const
{
    return {m_pos.PantallaVisualWidth, m_pos.PantallaVisualHeight};
}

bool TfGENELIMP::EsSalidaPDF() const
{
    return m_pdf && ImpresoraIncondicional.startsWith(kPrefijoPDF);
}

void TfGENELIMP::ImprimirDocumento()
{
    if (Servicios().ListadoCancelado)
        return;
    m_posicionPrimeraEtiqueta = 1;
    const bool pdf = ImpresoraIncondicional.startsWith(kPrefijoPDF);
    const QString destinoPDF = ImpresoraIncondicional.mid(kPrefijoPDF.size()).trimmed();
    // The job's work folder and collected files go when the job ends, whatever happens.
    m_listaArchivosPDF.clear();
    m_registrosPendientes.clear();
    m_simbolosFallidos.clear();
    m_sinDatos = false;
    // Documents whose output was not made final are never logged.
    const auto limpieza = qScopeGuard([this] {
        DescartarRegistrosPendientes();
        LiberarArchivosTrabajo();
        m_ventanaPrevia.reset();
    });
    if (pdf && destinoPDF.isEmpty()) {
        MensajeAviso(QStringLiteral("No se ha indicado el archivo PDF que se debe escribir."));
        return;
    }
    // Documents with their stored attachments print one by one (a PDF target as well).
    if ((pdf || !ProtocoloImpreso().VisualizacionPreviaImpreso) &&
        OpcionImpresoActual(QStringLiteral("DocumentosAdjuntos")) == QLatin1String("Auto")) {
        ImprimirDocumentoConAdjuntos();
        return;
    }
    if (pdf) {
        m_dispositivo = kPantalla;
        m_pdf = std::make_unique<plat::TPdfVectorialWriter>();
    } else if (ProtocoloImpreso().VisualizacionPreviaImpreso) {
        m_dispositivo = kPantalla;
    } else {
        m_dispositivo = kImpresora;
    }

    VaciarPaginas();
    ProcesarImpreso();

    if (pdf) {
        // Nothing is written for a run that was cancelled, refused or drew no page. The drawn
        // document comes first, then the Word documents the format attaches; the collected
        // files become the target.
        const bool cancelado = Servicios().ListadoCancelado;
        const auto soltar = qScopeGuard([this] {
            m_pdf.reset();
            if (!ProtocoloImpreso().VisualizacionPreviaImpreso)
                VaciarPaginas();
        });
        if (!m_formatoInvalido && !cancelado && m_modo != QLatin1String("MSWord")) {
            if (m_contadorPaginas > 0)
                RecogerPDFPropio(QStringLiteral("OKTPDFCreatorTempDoc.pdf"));
            ImprimirWord(QString());
        }
        if (!m_formatoInvalido && !cancelado && !m_listaArchivosPDF.isEmpty()) {
            FinalizarPDF(destinoPDF);
        } else if (!m_formatoInvalido && !cancelado && !m_sinDatos) {
            // Every document was refused or drew nothing: the user is told that no file was
            // written, so an older file at the target is not taken for the result.
            MensajeAviso(QStringLiteral("No se ha escrito el archivo ") + destinoPDF +
                         QStringLiteral(": ningún documento ha dado páginas que imprimir."));
        }
        if (cancelado)
            MensajeInformacion(QStringLiteral("Impresión cancelada: no se ha escrito el archivo ") +
                               destinoPDF + QStringLiteral("."));
    } else if (ProtocoloImpreso().VisualizacionPreviaImpreso) {
        MostrarVistaPrevia();
    }
}

void TfGENELIMP::GuardarPDF(const QString &Destino)
{
    m_pdf->SaveToFile(Destino);
}

void TfGENELIMP::VaciarPaginas()
{
    // A window open over the pages while they were drawn goes with them.
    m_ventanaPrevia.reset();
    CerrarPintor();
    m_almacen->Vaciar();
}

void TfGENELIMP::CerrarPintor()
{
    if (m_pintorPagina) {
        m_pintorPagina->end();
        m_pintorPagina.reset();
    }
}

// ---- Loading a format ----------------------------------------------------------------------

bool TfGENELIMP::CargarFormato(const QString &Codigo)
{
    if (!Impreso->Active())
        Impreso->Open();
    if (!Impreso->FindKey({Codigo})) {
        if (Codigo == ProtocoloImpreso().CodigoImpresoActual ||
            !Impreso->FindKey({ProtocoloImpreso().CodigoImpresoActual}))
            return false;
    }
    m_codigoFormato = Impreso->FieldByName(QStringLiteral("Codigo"))->AsString();
    m_modo = Impreso->FieldByName(QStringLiteral("Modo"))->AsString();
    m_descripcion = Impreso->FieldByName(QStringLiteral("Descripcion"))->AsString();
    m_formato = Impreso->FieldByName(QStringLiteral("Formato"))->AsString();
    m_pos.EsModoTexto = m_modo == QLatin1String("Texto");
    const QSize pagina = TamanoPaginaFormato(m_formato);
    m_diseno.PaginaWidth = pagina.width();
    m_diseno.PaginaHeight = pagina.height();
    return true;
}

// Splits the current format's instructions into its sections and runs the system section.
// False, after a message, when the format cannot be printed.
bool TfGENELIMP::SepararInstrucciones()
{
    const QString instrucciones = Impreso->FieldByName(QStringLiteral("Instrucciones"))->AsString();
    FormatoSeparado f;
    try {
        f = ::SepararInstrucciones(instrucciones, ProtocoloImpreso().TextoCuerpoImpreso,
                                   m_diseno.PaginaWidth);
    } catch (const plat::Error &e) {
        MensajeAviso(QStringLiteral("El formato del impreso ") + m_codigoFormato +
                     QStringLiteral(" no se puede imprimir: ") + e.message());
        return false;
    }
    m_delimitador = f.DelimitadorStdAlt;
    m_instrucSis = f.InstrucSis;
    m_instrucCab = f.InstrucCab;
    m_instrucLin = f.InstrucLin;
    m_instrucPieSumaYSigue = f.InstrucPieSumaYSigue;
    m_instrucPie = f.InstrucPie;
    m_instrucPiePag = f.InstrucPiePag;
    m_pieSumaYSigueFormato = m_instrucPieSumaYSigue;
    m_tieneInstrucciones = f.TieneInstrucciones;
    for (Acumulador &a : m_acumuladores)
        a = Acumulador();
    for (int i = 0; i < f.NombresAcumuladores.size() && i < int(m_acumuladores.size()); ++i)
        m_acumuladores[size_t(i)].Nombre = f.NombresAcumuladores.at(i);
    if (f.InicioFinLineas) {
        m_diseno.InicioLineas = f.InicioFinLineas->first;
        m_diseno.FinLineas = f.InicioFinLineas->second;
    }
    ReiniciarDiseno(m_diseno);
    for (const QString &linea : std::as_const(m_instrucSis))
        EjecutarInstruccion(linea);
    m_diseno.Directiva = ValorOpcionSistema(m_instrucSis, QStringLiteral("Directiva"));
    CalcularDerivados(m_diseno);

    QString error = ComprobarGeometria(m_diseno, !m_instrucLin.isEmpty());
    if (error.isEmpty())
        error = ComprobarTicketBAI();
    // The check's own opening says what the message below says already.
    static const QString kYaDicho =
        QStringLiteral("El formato de impresión no se puede imprimir: ");
    if (error.startsWith(kYaDicho))
        error = error.mid(kYaDicho.size());
    if (!error.isEmpty()) {
        MensajeAviso(QStringLiteral("El formato del impreso ") + m_codigoFormato +
                     QStringLiteral(" no se puede imprimir: ") + error);
        return false;
    }
    // The first label: asked for when printing, always slot 1 on the preview and in a PDF.
    m_posicionPrimeraEtiqueta = 1;
    if (EnImpresora() && m_diseno.NumeroImpresosPorHoja > 1) {
        QString posicion = m_diseno.PrimeraEtiqueta;
        for (;;) {
            if (posicion.isEmpty()) {
                posicion = QStringLiteral("1");
                if (!ProtocoloImpreso().OmitirDialogoImpresora)
                    MensajePedirValor(
                        QStringLiteral("Introduzca la posición de la primera etiqueta: "),
                        posicion);
            }
            const int valor = EnteroFormato(posicion);
            if (valor <= m_diseno.NumeroImpresosPorHoja) {
                m_posicionPrimeraEtiqueta = std::max(1, valor);
                break;
            }
            MensajeAviso(QStringLiteral("La posición no puede ser mayor que ") +
                         QString::number(m_diseno.NumeroImpresosPorHoja));
            posicion.clear();
        }
    }
    m_pos.ContadorImpresosPorHoja = m_diseno.NumeroImpresosPorHoja + 1;
    return true;
}

// ---- The driver --------------------------------------------------------------------------------

void TfGENELIMP::ProcesarImpreso()
{
    GlobalesImpreso &g = ProtocoloImpreso();
    m_formatoInvalido = true;
    m_trabajoAbandonado = false;
    m_pos.PosYModoTexto = 0;
    m_impresoraAdjuntos = kNinguna;
    m_simulacion = g.NombreFormLlamadaImpreso == QLatin1String("fGENEIMPR");
    QString impresoraDeseada = ImpresoraIncondicional;

    // The header table must exist and be open before anything else is read.
    try {
        if (!Temporal->Active())
            Temporal->Open();
    } catch (const plat::Error &e) {
        MensajeAviso(QStringLiteral("No se pueden leer los documentos que se deben imprimir: ") +
                     e.message());
        return;
    }
    QString codigo = g.CodigoImpresoActual;
    const plat::Field *campoCodigo = Temporal->FindField(QStringLiteral("CodigoImpreso"));
    if (campoCodigo && !Temporal->Eof()) {
        Temporal->First();
        const QString propio = campoCodigo->AsString();
        if (!propio.isEmpty() && propio != kPorDefecto)
            codigo = propio;
    }
    if (codigo.isEmpty()) {
        MensajeAviso(QStringLiteral("¡El formato del Impreso no está definido!"));
        return;
    }
    try {
        if (!CargarFormato(codigo)) {
            MensajeAviso(QStringLiteral("¡No existe el formato del Impreso!"));
            return;
        }
    } catch (const plat::Error &e) {
        MensajeAviso(QStringLiteral("No se puede leer el formato del impreso: ") + e.message());
        return;
    }
    if (impresoraDeseada.isEmpty())
        impresoraDeseada = Impreso->FieldByName(QStringLiteral("ImpresoraPorDefecto"))->AsString();
    if (m_modo == QLatin1String("ASCII")) {
        m_formatoInvalido = !ImprimirTextoASCII(impresoraDeseada);
        return;
    }
    if (m_modo == QLatin1String("MSWord")) {
        ImprimirWordDocumentoModelo(impresoraDeseada);
        m_formatoInvalido = false;
        return;
    }

    m_diseno.FinLineasContinuo = 9999;
    if (!SepararInstrucciones())
        return;
    m_formatoInvalido = false;

    // The page images: the preview's width for the page, or the page at the PDF's resolution.
    if (!m_paginaVisualDimensionada) {
        m_pos.PantallaVisualWidth =
            int(std::lround(double(kAnchoVisualA4) / 210.0 * m_diseno.PaginaWidth));
        m_pos.PantallaVisualHeight = int(std::lround(
            double(m_diseno.PaginaHeight) / m_diseno.PaginaWidth * m_pos.PantallaVisualWidth));
        m_paginaVisualDimensionada = true;
    }
    if (EsSalidaPDF()) {
        m_resolucionCodigosPDF = ResolucionCodigosPDF(
            Impreso->FieldByName(QStringLiteral("ImpresoraPorDefecto"))->AsString());
        const int resolucion =
            ParametroGeneralImpreso(QStringLiteral("ResolucionImpresosPDF")).toInt();
        m_pos.DPI = resolucion > 0 ? resolucion : 150;
        m_pos.PantallaVisualWidth = MilimetrosAPixelesX(m_diseno.PaginaWidth, m_pos.DPI);
        m_pos.PantallaVisualHeight = MilimetrosAPixelesY(m_diseno.PaginaHeight, m_pos.DPI);
    } else if (GrabaPaginas()) {
        DibujarReglaPrevisualizacion();
    }

    try {
        Temporal->Refresh();
        Temporal->First();
    } catch (const plat::Error &e) {
        MensajeAviso(QStringLiteral("No se pueden leer los documentos que se deben imprimir: ") +
                     e.message());
        m_formatoInvalido = true;
        return;
    }
    if (Temporal->Eof()) {
        m_sinDatos = true;
        MensajeInformacion(QStringLiteral("¡No hay datos para procesar!"));
        return;
    }
    // A printer run logs its own documents when its job is handed over.
    if (EnImpresora())
        m_registrosPendientes.clear();
    if (EnImpresora() && !PrepararImpresora(impresoraDeseada)) {
        m_formatoInvalido = true;
        return;
    }

    plat::WaitCursor reloj;
    m_pos.EstaProcesandoLineas = false;
    m_pos.EstaProcesandoPie = false;
    m_contadorPaginas = 0;
    m_numeroCopias = 0;
    m_numeroCopia = 1;
    m_primeraHoja = true;
    QString formatoAnterior = g.CodigoImpresoActual;

    try {
        while (!Temporal->Eof()) {
            QCoreApplication::processEvents();
            if (Servicios().ListadoCancelado)
                break;
            if (SaltarDocumentoVistaPrevia()) {
                Temporal->Next();
                continue;
            }
            QString codigoFila = g.CodigoImpresoActual;
            if (campoCodigo) {
                const QString propio =
                    Temporal->FieldByName(QStringLiteral("CodigoImpreso"))->AsString();
                if (!propio.isEmpty() && propio != kPorDefecto)
                    codigoFila = propio;
            }
            if (codigoFila != formatoAnterior) {
                if (!CargarFormato(codigoFila) || !SepararInstrucciones()) {
                    m_formatoInvalido = true;
                    break;
                }
            }
            if (m_numeroCopias == 0 && !std::exchange(m_controlAdelantado, false) &&
                !ComprobarControlImpresion()) {
                Temporal->Next();
                continue;
            }
            if (!ImprimirDocumentoActual())
                break;
            formatoAnterior = codigoFila;
        }
    } catch (...) {
        TerminarTrabajo(false);
        throw;
    }
    bool impreso = EnImpresora() && m_impresora;
    // A cancelled or abandoned printer run hands nothing over: no sheet comes out that the log
    // would miss.
    impreso = TerminarTrabajo(!Servicios().ListadoCancelado && !m_trabajoAbandonado) && impreso;
    // The Word documents the format attaches follow on the printer used.
    if (impreso)
        ImprimirWord(m_impresoraAdjuntos);
}

// One copy of the document of the current header row; false when the run must stop.
bool TfGENELIMP::ImprimirDocumentoActual()
{
    for (Acumulador &a : m_acumuladores)
        a.Valor = 0;
    m_numeroPagina = 0;
    if (m_numeroCopias == 0) {
        m_numeroCopias = 1;
        if (EnImpresora()) {
            if (const plat::Field *campo = Temporal->FindField(QStringLiteral("NumeroCopias"))) {
                const int copias = EnteroFormato(campo->AsString());
                if (copias >= 1 && copias <= 9999)
                    m_numeroCopias = copias;
            }
        }
        m_numeroCopia = 1;
    }

    // Sheet and label slot.
    ++m_pos.ContadorImpresosPorHoja;
    if (!EnImpresora()) {
        NuevaPagina(kPantalla);
    } else if (m_pos.ContadorImpresosPorHoja > m_diseno.NumeroImpresosPorHoja) {
        ++m_contadorPaginas;
        m_pos.ContadorImpresosPorHoja = m_primeraHoja ? m_posicionPrimeraEtiqueta : 1;
        m_primeraHoja = false;
    }
    if (m_contadorPaginas > kMaxPaginas)
        return false;

    EjecutarCabecera();
    m_pos.NumeroLinea = 0;

    const bool conLineas = !m_instrucLin.isEmpty() && LTemporal->Active();
    if (conLineas) {
        // Continuation rows left by an earlier run go first.
        if (LTemporal->FindField(QStringLiteral("LineaMemo"))) {
            LTemporal->Last();
            while (!LTemporal->Bof() && !LTemporal->IsEmpty()) {
                if (LTemporal->FieldByName(QStringLiteral("LineaMemo"))->AsInteger() >= 1) {
                    try {
                        LTemporal->Delete();
                        continue;
                    } catch (const plat::Error &) {
                    }
                }
                LTemporal->Prior();
            }
        }
        m_pos.NumeroLinea = 1;
        LTemporal->First();
        const bool continuo =
            m_diseno.NumeroLineasMaxContinuo >= 1 && m_diseno.NumeroLineasMaxContinuo <= 9998;
        int limite = m_diseno.NumeroLineasMax;
        if (continuo) {
            AjustarPieSumaYSigueContinuo();
            limite = m_diseno.NumeroLineasMaxContinuo;
        }
        const bool instruccionesFila = LTemporal->FindField(QStringLiteral("Instrucciones"));
        while (!LTemporal->Eof()) {
            if (m_diseno.FinLineas != 9999 && m_pos.NumeroLinea > limite) {
                EjecutarPieSumaYSigue();
                if (continuo)
                    EstirarMarcosCabecera();
                EjecutarPiePagina();
                PasarPagina();
                if (m_contadorPaginas > kMaxPaginas)
                    return false;
                m_pos.NumeroLinea = 1;
                EjecutarCabecera();
            }
            if (instruccionesFila)
                EjecutarInstruccion(
                    LTemporal->FieldByName(QStringLiteral("Instrucciones"))->AsString());
            EjecutarLineas();
            if (m_filasMemoEscritas) {
                // The walk goes on through the continuation rows the memo just wrote.
                m_filasMemoEscritas = false;
                LTemporal->Refresh();
            }
            ++m_pos.NumeroLinea;
            LTemporal->Next();
        }
        if (continuo && m_pos.NumeroLinea > m_diseno.NumeroLineasMax + 1 && !ReglasTicketBAI()) {
            EjecutarPieSumaYSigue();
            EstirarMarcosCabecera();
            PasarPagina();
            EjecutarCabecera();
        }
    }

    const QStringList pieFormato = m_instrucPie;
    if (ReglasTicketBAI())
        ImprimirPaginaTicketBAI();
    EjecutarPie();
    EjecutarPiePagina();
    m_instrucPie = pieFormato;
    if (DetenerPorSimbolosFiscales())
        return false;

    --m_numeroCopias;
    ++m_numeroCopia;
    if (m_numeroCopias <= 0) {
        m_numeroCopias = 0;
        Temporal->Next();
    }
    // Printing one page's document from the preview, no other document follows it; rows the
    // print control refuses start no sheet.
    if (EnImpresora() && (!m_imprimirDocumentoDePaginaActual || m_numeroCopias > 0) &&
        HayOtroDocumentoQueImprimir())
        NuevaPagina(kImpresora);

    // A long preview asks once whether to go on (a PDF is never cut).
    if (!EnImpresora() && !EsSalidaPDF() && m_contadorPaginas > kPaginasAviso &&
        !m_avisoPaginasContestado && !Temporal->Eof()) {
        m_avisoPaginasContestado = true;
        QString respuesta;
        MensajePregunta(QStringLiteral("¡El número de páginas del informe es mayor que ") +
                            QString::number(kPaginasAviso) +
                            QStringLiteral("!. Superar este número puede ocasionarle un bloqueo "
                                           "del sistema en caso de no disponer de recursos "
                                           "suficientes. ¿Desea continuar?"),
                        QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return false;
    }
    return true;
}

// A document that goes on on another page or label.
void TfGENELIMP::PasarPagina()
{
    ++m_pos.ContadorImpresosPorHoja;
    if (!EnImpresora()) {
        NuevaPagina(kPantalla);
        return;
    }
    m_pos.PosYModoTexto = 0;
    if (m_pos.ContadorImpresosPorHoja > m_diseno.NumeroImpresosPorHoja) {
        if (m_impresora && m_tieneInstrucciones)
            NuevaHojaImpresora();
        ++m_contadorPaginas;
        m_pos.ContadorImpresosPorHoja = 1;
    }
}

void TfGENELIMP::NuevaPagina(const QString &Destino)
{
    if (!m_tieneInstrucciones)
        return;
    if (Destino == kImpresora) {
        m_pos.PosYModoTexto = 0;
        if (m_pos.ContadorImpresosPorHoja >= m_diseno.NumeroImpresosPorHoja && m_impresora)
            NuevaHojaImpresora();
        return;
    }
    if (m_pos.ContadorImpresosPorHoja <= m_diseno.NumeroImpresosPorHoja)
        return;
    ++m_contadorPaginas;
    m_pos.ContadorImpresosPorHoja = 1;
    if (m_contadorPaginas > kMaxPaginas) {
        MensajeAviso(TAlmacenPaginas::MensajeLimite());
        return;
    }
    // Pages are recorded only when someone will look at them.
    CerrarPintor();
    AbrirVistaPreviaConPrimeraPagina();
    if (GrabaPaginas()) {
        QPicture &pagina = m_almacen->Anadir(
            QSize(m_pos.PantallaVisualWidth, m_pos.PantallaVisualHeight), ClaveDocumentoActual());
        m_pintorPagina = std::make_unique<QPainter>(&pagina);
    }
    if (EsSalidaPDF()) {
        m_pdf->BeginPage(m_diseno.PaginaWidth, m_diseno.PaginaHeight);
        FuentePDF();
    }
}

// A new sheet on the printer: a page of the job, or a form feed in text mode.
void TfGENELIMP::NuevaHojaImpresora()
{
    if (m_pos.EsModoTexto)
        m_canalTexto += '\f';
    else
        m_impresora->newPage();
}

// Ends the printer's job and closes the last recorded page. A complete job is handed over to the
// print system (or its file written) together with the log of its documents; an incomplete one
// is cancelled. True when the job came out.
bool TfGENELIMP::TerminarTrabajo(bool Completo)
{
    CerrarPintor();
    bool salida = false;
    const auto entregar = [this]() -> bool {
        bool correcto = true;
        if (m_pintorImpresora) {
            correcto = m_pintorImpresora->end();
            m_pintorImpresora.reset();
            if (!correcto)
                MensajeAviso(QStringLiteral("No se ha podido terminar el trabajo de la "
                                            "impresora: no se ha impreso el documento."));
        }
        if (correcto && m_impresora && !m_canalTexto.isEmpty())
            correcto = EnviarCanalTexto();
        else if (correcto && !m_archivoImpresora.isEmpty() && QFile::exists(m_archivoImpresora))
            correcto = EnviarTrabajoImpresora();
        return correcto;
    };
    try {
        if (Completo && (m_pintorImpresora || !m_canalTexto.isEmpty() ||
                         (!m_archivoImpresora.isEmpty() && QFile::exists(m_archivoImpresora))))
            salida = PublicarConRegistro(entregar);
    } catch (const plat::Error &e) {
        MensajeAviso(e.message());
        salida = false;
    }
    if (m_pintorImpresora) {
        // Not handed over: the job is dropped (a job of the program's own is only a work file).
        if (m_impresora && !m_impresoraPropia)
            m_impresora->abort();
        m_pintorImpresora->end();
        m_pintorImpresora.reset();
    }
    // A PDF run logs its documents once its file is saved (ImprimirDocumento).
    if (EnImpresora())
        DescartarRegistrosPendientes();
    AvisarSimbolosFallidos();
    m_canalTexto.clear();
    m_impresora = nullptr;
    m_impresoraPropia.reset();
    if (!m_archivoImpresora.isEmpty()) {
        QFile::remove(m_archivoImpresora);
        m_archivoImpresora.clear();
    }
    m_destinoArchivoImpresora.clear();
    m_colaImpresora.clear();
    return salida;
}

// The symbols that could not be drawn during the run, told once it ends with the document each
// belonged to and why.
void TfGENELIMP::AvisarSimbolosFallidos()
{
    if (!m_avisosSimbolos.isEmpty()) {
        MensajeAviso(QStringLiteral("No se han podido dibujar los códigos del documento fiscal "
                                    "(impreso ") +
                     m_codigoFormato + QStringLiteral("):\n") + m_avisosSimbolos.join(u'\n'));
        m_avisosSimbolos.clear();
    }
    if (!m_simbolosFallidos.isEmpty()) {
        MensajeAviso(QStringLiteral("Estos documentos del impreso ") + m_codigoFormato +
                     QStringLiteral(" han salido sin alguno de sus códigos, que no se ha podido "
                                    "dibujar:\n") +
                     m_simbolosFallidos.join(u'\n'));
        m_simbolosFallidos.clear();
    }
}

// A printer job written to a file (the print dialog's "print to file"): the file drawn in the
// job's work folder is copied whole over the one the user chose.
bool TfGENELIMP::PublicarArchivoImpresora()
{
    QSaveFile salida(m_destinoArchivoImpresora);
    QFile origen(m_archivoImpresora);
    if (!origen.open(QIODevice::ReadOnly) || !salida.open(QIODevice::WriteOnly)) {
        MensajeAviso(QStringLiteral("No se puede escribir el archivo ") +
                     m_destinoArchivoImpresora + QStringLiteral(": ") +
                     (origen.isOpen() ? salida.errorString() : origen.errorString()) +
                     QStringLiteral("."));
        return false;
    }
    while (!origen.atEnd()) {
        const QByteArray bloque = origen.read(1 << 20);
        if (bloque.isEmpty() || salida.write(bloque) != bloque.size())
            break;
    }
    if (!origen.atEnd() || !salida.commit()) {
        MensajeAviso(QStringLiteral("No se puede escribir el archivo ") +
                     m_destinoArchivoImpresora + QStringLiteral(": ") + salida.errorString() +
                     QStringLiteral("."));
        return false;
    }
    return true;
}

// A job to a printer's queue through the CUPS client's lp, with no shell between: the file
// given, or the bytes given on its input; Opciones go before the file. False after a message
// when the queue did not take it.
bool TfGENELIMP::EnviarACola(const QStringList &Opciones, const QString &Archivo,
                             const QByteArray &Datos)
{
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty()) {
        MensajeAviso(QStringLiteral("No se puede enviar el trabajo a la impresora ") +
                     m_colaImpresora +
                     QStringLiteral(": falta el programa lp del sistema de impresión."));
        return false;
    }
    QStringList argumentos{QStringLiteral("-d"), m_colaImpresora, QStringLiteral("-t"),
                           m_impresora->docName()};
    argumentos += Opciones;
    argumentos.append(QStringLiteral("--"));
    if (!Archivo.isEmpty())
        argumentos.append(Archivo);
    QProcess envio;
    envio.start(lp, argumentos);
    if (envio.waitForStarted(10000)) {
        if (Archivo.isEmpty())
            envio.write(Datos);
        envio.closeWriteChannel();
        envio.waitForFinished(120000);
    }
    if (envio.exitStatus() != QProcess::NormalExit || envio.exitCode() != 0) {
        MensajeAviso(QStringLiteral("La impresora ") + m_colaImpresora +
                     QStringLiteral(" no ha aceptado el trabajo: ") +
                     QString::fromLocal8Bit(envio.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// The text-mode job's bytes, unchanged and in order: to the chosen file or the printer's file
// when it prints to one, else to its queue as a raw job.
bool TfGENELIMP::EnviarCanalTexto()
{
    const QString archivo = !m_destinoArchivoImpresora.isEmpty() ? m_destinoArchivoImpresora
                                                                 : m_impresora->outputFileName();
    if (!archivo.isEmpty()) {
        QSaveFile salida(archivo);
        if (!salida.open(QIODevice::WriteOnly) ||
            salida.write(m_canalTexto) != m_canalTexto.size() || !salida.commit()) {
            MensajeAviso(QStringLiteral("No se puede escribir el archivo ") + archivo +
                         QStringLiteral(": ") + salida.errorString());
            return false;
        }
        return true;
    }
    if (m_colaImpresora.isEmpty())
        m_colaImpresora = m_impresora->printerName();
    return EnviarACola({QStringLiteral("-o"), QStringLiteral("raw")}, QString(), m_canalTexto);
}

// The job drawn into the work folder's PDF, complete: copied whole over the chosen file, or
// handed to the printer's queue on the paper of the format.
bool TfGENELIMP::EnviarTrabajoImpresora()
{
    if (!m_destinoArchivoImpresora.isEmpty())
        return PublicarArchivoImpresora();
    QStringList opciones;
    const QPageLayout hoja = m_impresora->pageLayout();
    const QSizeF mm = hoja.pageSize().size(QPageSize::Millimeter);
    const QString papel = hoja.pageSize().id() == QPageSize::Custom
                              ? QStringLiteral("Custom.%1x%2mm")
                                    .arg(std::lround(mm.width()))
                                    .arg(std::lround(mm.height()))
                              : hoja.pageSize().key();
    opciones << QStringLiteral("-o") << QStringLiteral("media=") + papel;
    if (hoja.orientation() == QPageLayout::Landscape)
        opciones << QStringLiteral("-o") << QStringLiteral("landscape");
    return EnviarACola(opciones, m_archivoImpresora, QByteArray());
}

// Chooses the printer and begins its job; false when the run must not go on (a printer that is
// not installed, a dialog cancelled).
bool TfGENELIMP::PrepararImpresora(const QString &ImpresoraDeseada)
{
    m_pos.PosYModoTexto = 0;
    if (m_impresoraFija) {
        m_impresora = m_impresoraFija;
    } else {
        QString nombre;
        if (EsNombreImpresora(ImpresoraDeseada)) {
            if (!QPrinterInfo::availablePrinterNames().contains(ImpresoraDeseada)) {
                MensajeAviso(QStringLiteral("La impresora ") + ImpresoraDeseada +
                             QStringLiteral(" no está instalada en este equipo: no se ha "
                                            "impreso el documento."));
                return false;
            }
            nombre = ImpresoraDeseada;
        }
        const bool conDialogo =
            !EsNombreImpresora(ImpresoraDeseada) && ImpresoraDeseada != kPredeterminada
                ? true
                : !(m_tieneInstrucciones && (ProtocoloImpreso().OmitirDialogoImpresora ||
                                             EsNombreImpresora(ImpresoraDeseada)));
        if (conDialogo) {
            const auto &dialogo = FormulariosDocumentos().DialogoImpresora;
            if (dialogo) {
                const std::optional<QString> elegida = dialogo();
                if (!elegida)
                    return false;
                nombre = *elegida;
            }
        }
        // The dialog's "print to file": the job goes to the file the user chose.
        if (nombre.startsWith(kPrefijoPDF)) {
            m_destinoArchivoImpresora = nombre.mid(kPrefijoPDF.size()).trimmed();
            nombre.clear();
            if (m_destinoArchivoImpresora.isEmpty()) {
                MensajeAviso(QStringLiteral("No se ha indicado el archivo en el que se debe "
                                            "imprimir."));
                return false;
            }
        } else if (nombre.isEmpty()) {
            nombre = QPrinterInfo::defaultPrinterName();
            if (nombre.isEmpty()) {
                MensajeAviso(QStringLiteral("No hay ninguna impresora instalada en este equipo: "
                                            "no se ha impreso el documento."));
                return false;
            }
        }
        m_colaImpresora = nombre;
        m_impresoraPropia = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!nombre.isEmpty())
            m_impresoraPropia->setPrinterName(nombre);
        m_impresora = m_impresoraPropia.get();
    }
    m_impresoraAdjuntos = m_impresora->printerName();
    if (!m_destinoArchivoImpresora.isEmpty())
        m_impresoraAdjuntos = kPrefijoPDF + m_destinoArchivoImpresora;
    m_canalTexto.clear();
    // The program's own printer job is drawn into a PDF file of the job's work folder and
    // handed to the printer's queue (or copied to the chosen file) only once it is complete:
    // a run that is cancelled, fails or is killed sends nothing.
    if (m_impresoraPropia && !m_pos.EsModoTexto) {
        m_archivoImpresora =
            QDir(CarpetaTrabajoImpreso()).filePath(QStringLiteral("OKTTrabajoImpresora.pdf"));
        m_impresoraPropia->setOutputFormat(QPrinter::PdfFormat);
        m_impresoraPropia->setOutputFileName(m_archivoImpresora);
    }
    if (m_tieneInstrucciones && !m_pos.EsModoTexto) {
        ConfigurarImpresora();
        m_pintorImpresora = std::make_unique<QPainter>();
        if (!m_pintorImpresora->begin(m_impresora)) {
            m_pintorImpresora.reset();
            MensajeAviso(QStringLiteral("No se puede empezar a imprimir en la impresora ") +
                         m_impresora->printerName() + QStringLiteral("."));
            return false;
        }
    }
    const QRect pagina = m_impresora->pageLayout().fullRectPixels(m_impresora->resolution());
    m_pos.AnchuraPaginaImpresora = pagina.width();
    m_pos.LongitudPaginaImpresora = pagina.height();
    return true;
}

// Paper, orientation and job title of the printer for the current format.
void TfGENELIMP::ConfigurarImpresora()
{
    QPrinter &p = *m_impresora;
    p.setFullPage(true);
    const QStringList guiones = m_formato.split(u'-');
    const bool apaisado = guiones.size() > 1 && guiones.at(1) == QLatin1String("Apaisado");
    if (m_formato.contains(QLatin1String("A4"))) {
        p.setPageSize(QPageSize(QPageSize::A4));
    } else if (m_formato.contains(QLatin1String("A5"))) {
        p.setPageSize(QPageSize(QPageSize::A5));
    } else if (m_formato.contains(u'x')) {
        // A custom size: the width and height written before and after the "x", in millimetres
        // (a landscape word after them turns the paper).
        static const QRegularExpression medidas(QStringLiteral("^(\\d+)x(\\d+)"));
        const QRegularExpressionMatch m = medidas.match(m_formato);
        const int ancho = m.captured(1).toInt();
        const int alto = m.captured(2).toInt();
        if (m.hasMatch() && ancho > 0 && alto > 0)
            p.setPageSize(QPageSize(QSizeF(ancho, alto), QPageSize::Millimeter));
    }
    p.setPageOrientation(apaisado ? QPageLayout::Landscape : QPageLayout::Portrait);
    p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    p.setDocName(m_descripcion.isEmpty() ? QStringLiteral("Listado de Impreso ") +
                                               ProtocoloImpreso().CodigoImpresoActual
                                         : m_descripcion);
}
