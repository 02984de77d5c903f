// The print engine's side of the preview: the page keys, the ruler, the window shown at the end
// of a preview run and the window's actions (printing from the preview, the spreadsheet and the
// PDF exports).
#include "motor_impresion.h"

#include "destinos_impreso.h"

#include "almacen_paginas.h"
#include "geometria_impreso.h"
#include "vista_previa_impreso.h"

#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/posiciones_tabla.h"

#include "base/errors.h"

#include <QPainter>

namespace {

// Restores a value when the scope ends, whatever happens in it.
template <typename T> class Restaurar
{
public:
    explicit Restaurar(T &Valor)
        : m_valor(Valor)
        , m_guardado(Valor)
    {}
    ~Restaurar() { m_valor = std::move(m_guardado); }
    Restaurar(const Restaurar &) = delete;
    Restaurar &operator=(const Restaurar &) = delete;

private:
    T &m_valor;
    T m_guardado;
};

} // namespace

bool TfGENELIMP::GrabaPaginas() const
{
    return !EnImpresora() && !m_exportandoVistaPrevia &&
           ProtocoloImpreso().VisualizacionPreviaImpreso;
}

// The position key of the current header row. A header table without a key takes the row's
// number, so that each document still has a key of its own.
// The key is read once for each row: a document's further pages reuse it. The table's bookmark
// ("TOKTTable" and the row's key values) tells the rows apart; one without values does not.
QString TfGENELIMP::ClaveDocumentoActual()
{
    const QString marca = Temporal->BookMark();
    if (marca.size() > QLatin1String("TOKTTable").size() && marca == m_marcaClaveDocumento)
        return m_claveDocumento;
    QString clave;
    try {
        clave = DatosPosicionesTabla::PosicionActual(*Temporal);
    } catch (const plat::Error &) {
    }
    if (clave.isEmpty())
        clave = QStringLiteral("#") + QString::number(Temporal->RecNo()) + u';';
    m_marcaClaveDocumento = marca;
    m_claveDocumento = clave;
    return clave;
}

bool TfGENELIMP::SaltarDocumentoVistaPrevia()
{
    return m_imprimirDocumentoDePaginaActual && ClaveDocumentoActual() != m_clavePaginaActual;
}

// The ruler under the preview's pages: a line every 10 mm across and down the page (in text
// mode every 10 columns and every 6 lines), each with its number, in grey on the white paper.
// Nothing when the general parameter PrevisualizacionSinRegla is "SI".
void TfGENELIMP::DibujarReglaPrevisualizacion()
{
    m_almacen->AsignarFondo(QPicture());
    if (ParametroGeneralImpreso(QStringLiteral("PrevisualizacionSinRegla")) == QLatin1String("SI"))
        return;
    // The grid measures the page itself: no compression.
    DisenoPagina diseno = m_diseno;
    diseno.CompresionX = 1;
    diseno.CompresionY = 1;
    const int ancho = m_pos.PantallaVisualWidth;
    const int alto = m_pos.PantallaVisualHeight;
    if (ancho <= 0 || alto <= 0 || diseno.PaginaWidth <= 0 || diseno.PaginaHeight <= 0)
        return;
    QPicture fondo;
    fondo.setBoundingRect(QRect(0, 0, ancho, alto));
    QPainter lienzo(&fondo);
    QFont fuente(QStringLiteral("Small Fonts"));
    fuente.setPixelSize(std::max(
        1, int(std::lround(ScaleValue(6) * double(ancho) / diseno.PaginaWidth * 25.4 / 72.0))));
    lienzo.setFont(fuente);
    const QColor gris(128, 128, 128);
    const QColor plata(192, 192, 192);
    for (int x = 0; x <= diseno.PaginaWidth; x += 10) {
        const int X = PantallaX(diseno, m_pos, x);
        lienzo.setPen(gris);
        lienzo.drawText(QPointF(X + 1, 1 + lienzo.fontMetrics().ascent()), QString::number(x));
        lienzo.setPen(plata);
        lienzo.drawLine(X, 0, X, alto);
    }
    const int paso = m_pos.EsModoTexto ? 6 : 10;
    const int finY =
        m_pos.EsModoTexto ? int(diseno.PaginaHeight / (25.4 / 6)) : diseno.PaginaHeight;
    for (int y = 0; y <= finY; y += paso) {
        const int Y = PantallaY(diseno, m_pos, y);
        lienzo.setPen(gris);
        lienzo.drawText(QPointF(1, Y + 1 + lienzo.fontMetrics().ascent()), QString::number(y));
        lienzo.setPen(plata);
        lienzo.drawLine(0, Y, ancho, Y);
    }
    lienzo.end();
    m_almacen->AsignarFondo(fondo);
}

std::unique_ptr<TfVistaPreviaImpreso> TfGENELIMP::CrearVentanaVistaPrevia()
{
    AccionesVistaPrevia acciones;
    acciones.ImprimirTodo = [this] { ImprimirDesdeVistaPrevia(0); };
    acciones.ImprimirDocumentoDePagina = [this](int Pagina) { ImprimirDesdeVistaPrevia(Pagina); };
    acciones.ExportarExcel = [this] { ExportarExcelDesdeVistaPrevia(); };
    acciones.ExportarPDF = [this](const QString &Archivo) { ExportarPDFDesdeVistaPrevia(Archivo); };
    // The linked tables opened for the run are freed with the window.
    acciones.AlCerrar = [this] { LiberarTablasVinculadas(); };
    auto ventana = std::make_unique<TfVistaPreviaImpreso>(*m_almacen, std::move(acciones));
    ventana->Configurar(m_descripcion,
                        ParametroGeneralImpreso(QStringLiteral("FmtVisualizacionPrevia")));
    return ventana;
}

// Called as a page of the run is closed, before the next one is begun: with exactly one page
// recorded, that first page is complete.
void TfGENELIMP::AbrirVistaPreviaConPrimeraPagina()
{
    if (m_ventanaPrevia || !GrabaPaginas() || EsSalidaPDF() || m_almacen->Cantidad() != 1)
        return;
    m_ventanaPrevia = CrearVentanaVistaPrevia();
    m_ventanaPrevia->MostrarMientrasSeDibuja();
}

// The window over the pages of the run just made (open already when the run drew more than one
// page); the pages are freed when it closes.
void TfGENELIMP::MostrarVistaPrevia()
{
    std::unique_ptr<TfVistaPreviaImpreso> ventana = std::move(m_ventanaPrevia);
    if (m_almacen->Vacio()) {
        ventana.reset();
        VaciarPaginas();
        return;
    }
    m_imprimirDocumentoDePaginaActual = false;
    try {
        if (!ventana)
            ventana = CrearVentanaVistaPrevia();
        ventana->Mostrar();
    } catch (...) {
        ventana.reset();
        VaciarPaginas();
        throw;
    }
    ventana.reset();
    VaciarPaginas();
}

void TfGENELIMP::ImprimirDesdeVistaPrevia(int Pagina)
{
    // Esc pressed in the preview must not stop a print asked for afterwards.
    Servicios().ListadoCancelado = false;
    const Restaurar<int> contador(m_contadorPaginas);
    const Restaurar<QString> dispositivo(m_dispositivo);
    const Restaurar<bool> soloPagina(m_imprimirDocumentoDePaginaActual);
    m_clavePaginaActual = Pagina > 0 ? m_almacen->Clave(Pagina) : QString();
    m_imprimirDocumentoDePaginaActual = Pagina > 0;
    m_dispositivo = QStringLiteral("Impresora");
    m_posicionPrimeraEtiqueta = 1;
    ProcesarImpreso();
}

void TfGENELIMP::ExportarPDFDesdeVistaPrevia(const QString &Archivo)
{
    Servicios().ListadoCancelado = false;
    // The preview's pages stay aside, untouched, while the PDF run draws into the writer only.
    std::unique_ptr<TAlmacenPaginas> preview = std::move(m_almacen);
    m_almacen = std::make_unique<TAlmacenPaginas>();
    const Restaurar<int> contador(m_contadorPaginas);
    const Restaurar<int> ancho(m_pos.PantallaVisualWidth);
    const Restaurar<int> alto(m_pos.PantallaVisualHeight);
    const Restaurar<QString> dispositivo(m_dispositivo);
    const Restaurar<bool> exportando(m_exportandoVistaPrevia);
    m_exportandoVistaPrevia = true;
    struct Devolver
    {
        TfGENELIMP &motor;
        std::unique_ptr<TAlmacenPaginas> &paginas;
        ~Devolver()
        {
            motor.CerrarPintor();
            motor.m_almacen = std::move(paginas);
            motor.ImpresoraIncondicional.clear();
        }
    } devolver{*this, preview};
    ImpresoraIncondicional = destinos_impreso::kPrefijoPDF + Archivo;
    ImprimirDocumento();
}

void TfGENELIMP::ExportarExcelDesdeVistaPrevia()
{
    TModuloDatos *modulo = TModuloDatos::Instancia();
    if (!modulo)
        return;
    modulo->ExportarRegistrosAExcel(*Temporal, LTemporal->Active() ? LTemporal : nullptr, QString(),
                                    QString());
}
