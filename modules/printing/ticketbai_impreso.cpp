// The TicketBAI block of an invoice: its identifier and QR code at the foot of the document,
// with the document footer moved up to make room, or on a page of its own when the lines leave
// none; and the stop of a run whose fiscal symbols could not be drawn.
#include "motor_impresion.h"

#include "instrucciones_impreso.h"

#include "common/mensajes.h"
#include "data/table.h"
#include "datamodule/parametros_generales.h"

#include "barcode/simbolos_2d.h"
#include "base/errors.h"
#include "sql/connection.h"

#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace ticketbai_impreso {

// Height of the block at the foot of the line area, and where its parts lie above its bottom.
constexpr int kAlturaBloque = 40;
constexpr int kAlturaIdentificador = 35;
constexpr int kLadoQR = 30;
// Right alignment: the QR code's left edge lies this far left of the frames' right edge.
constexpr int kQRDesdeBordeDerecho = 35;

const QString kAvisoPaginaForzada = QStringLiteral("Página forzada por normativa TicketBAI");

int Truncar(const QString &Valor)
{
    return int(std::trunc(NumeroFormato(Valor)));
}

bool EmpiezaPorAlguno(const QString &Linea, std::initializer_list<const char *> Claves)
{
    for (const char *clave : Claves) {
        if (Linea.startsWith(QLatin1String(clave)))
            return true;
    }
    return false;
}

// A whole number written in a format's page size, or Defecto when it is not one.
int EnteroOMedida(const QString &Texto, int Defecto)
{
    bool ok = false;
    const int valor = Texto.trimmed().toInt(&ok);
    return ok ? valor : Defecto;
}

} // namespace ticketbai_impreso

namespace tb = ticketbai_impreso;

AnchoTicketBAI AnchoPapelTicketBAI(const QString &Formato)
{
    if (Formato == QLatin1String("A4"))
        return {210, false};
    if (Formato == QLatin1String("A4-Apaisado"))
        return {297, true};
    if (Formato == QLatin1String("A5"))
        return {148, false};
    if (Formato == QLatin1String("A5-Apaisado"))
        return {210, true};
    if (Formato.contains(u'x')) {
        const QStringList partes = Formato.split(u'x');
        const int ancho = tb::EnteroOMedida(partes.value(0), 210);
        const int alto = tb::EnteroOMedida(partes.value(1), 297);
        return {ancho, ancho > alto};
    }
    return {210, false};
}

QStringList SubirLineasPie(const QStringList &Pie, int Distancia, int &Maximo)
{
    QStringList movido;
    for (const QString &linea : Pie) {
        QStringList partes = linea.split(u';');
        const auto subir = [&](int i) {
            if (i >= partes.size())
                return;
            const int valor = int(std::trunc(NumeroFormato(partes.at(i)) + 1));
            Maximo = std::max(Maximo, valor);
            partes[i] = QString::number(valor - Distancia);
        };
        if (tb::EmpiezaPorAlguno(linea, {"Rect=", "Line=", "Graf=", "CBar=", "DMtx=", "QRCd="})) {
            subir(1);
            subir(3);
            movido.append(ReconstruirLineaFormato(partes));
        } else if (tb::EmpiezaPorAlguno(linea,
                                        {"Text=", "Vari=", "Camp=", "Conc=", "Expr=", "Suma="})) {
            subir(1);
            movido.append(ReconstruirLineaFormato(partes));
        } else {
            movido.append(linea);
        }
    }
    return movido;
}

bool TfGENELIMP::ReglasTicketBAI() const
{
    if (!m_diseno.Directiva.contains(QLatin1String("TicketBAI")))
        return false;
    return ParametroGeneral(QStringLiteral("TieneTicketBAI")) == QLatin1String("SI");
}

bool TfGENELIMP::TieneBloqueTicketBAI() const
{
    return ReglasTicketBAI() && Temporal->Active() &&
           Temporal->FindField(QStringLiteral("IdTicketBAI")) &&
           Temporal->FindField(QStringLiteral("QRTicketBAI"));
}

QString TfGENELIMP::ComprobarTicketBAI() const
{
    if (!TieneBloqueTicketBAI())
        return QString();
    if (m_diseno.AlturaLinea <= 0)
        return QStringLiteral("la altura de línea debe ser mayor que 0 para reservar el espacio "
                              "del bloque TicketBAI (AlturaLinea=%1)")
            .arg(m_diseno.AlturaLinea);
    // Every document's QR code is made before anything is drawn: a printer's job cannot be
    // taken back, and no invoice may leave without its code. Read apart from the header table,
    // whose place the driver keeps.
    try {
        const plat::sql::Result codigos = Temporal->Connection()->execute(
            QStringLiteral("SELECT QRTicketBAI FROM ") + Temporal->TableName());
        for (int fila = 0; fila < codigos.rowCount(); ++fila) {
            const QString texto = codigos.value(fila, 0).toString();
            if (!texto.isEmpty() && texto.toLower() != QLatin1String("null"))
                plat::CodificarQR(texto);
        }
    } catch (const plat::Error &e) {
        return QStringLiteral("el código QR TicketBAI de un documento no se puede dibujar (") +
               e.message() + u')';
    }
    return QString();
}

void TfGENELIMP::ImprimirPaginaTicketBAI()
{
    if (!TieneBloqueTicketBAI() || m_diseno.AlturaLinea <= 0)
        return;
    m_pos.EstaProcesandoLineas = false;

    // The block takes the last 40 millimetres of the line area; without them on this
    // page it goes to a page of its own, after the page's footers and a new header.
    const bool cabe = m_pos.NumeroLinea - 1 <=
                      m_diseno.NumeroLineasMax - tb::kAlturaBloque / m_diseno.AlturaLinea;
    if (!cabe) {
        EjecutarPieSumaYSigue();
        EjecutarPiePagina();
        PasarPagina();
        m_pos.NumeroLinea = 1;
        EjecutarCabecera();
    }

    // a: the bottom of the block, the lowest frame of the header (or the footer's lowest
    // position before it moves); b: the right edge of the frames.
    int a = 0;
    for (const QString &linea : std::as_const(m_instrucCab)) {
        if (tb::EmpiezaPorAlguno(linea, {"Rect=", "Line="}))
            a = std::max(a, tb::Truncar(linea.split(u';').value(3)));
    }
    AjustarMarcosCabecera(-tb::kAlturaBloque);

    if (!cabe) {
        for (const QString &linea : std::as_const(m_instrucLin)) {
            if (!linea.startsWith(QLatin1String("Camp=")) ||
                !linea.contains(QLatin1String("Descripcion")))
                continue;
            const QStringList partes = linea.mid(5).split(u';');
            EjecutarInstruccion(QStringLiteral("Text=") + partes.value(0) + u';' +
                                QString::number(m_diseno.InicioLineas) + u';' + partes.value(2) +
                                u';' + tb::kAvisoPaginaForzada);
            break;
        }
    }

    // The document footer moves up for this copy; the driver puts the format's lines back.
    m_instrucPie = SubirLineasPie(m_instrucPie, tb::kAlturaBloque, a);

    int b = 0;
    for (const QStringList *seccion : {&m_instrucCab, &m_instrucPie}) {
        for (const QString &linea : *seccion) {
            if (tb::EmpiezaPorAlguno(linea, {"Rect=", "Line="}))
                b = std::max(b, EnteroFormato(linea.split(u';').value(2)));
        }
    }

    EjecutarInstruccion(QStringLiteral("Font=;;Negro;"));
    const AnchoTicketBAI papel = AnchoPapelTicketBAI(m_formato);
    const int c = papel.Ancho;
    if (b == 0)
        b = c;
    const QString arriba = QString::number(a - tb::kAlturaIdentificador);
    int x = 0;
    if (papel.ADerecha) {
        EjecutarInstruccion(QStringLiteral("Camp=0;") + arriba + u';' + QString::number(b) +
                            QStringLiteral(";IdTicketBAI;D"));
        x = b - tb::kQRDesdeBordeDerecho;
    } else {
        EjecutarInstruccion(QStringLiteral("Camp=0;") + arriba + u';' + QString::number(c) +
                            QStringLiteral(";IdTicketBAI;C"));
        x = c / 2 - tb::kLadoQR / 2;
    }
    EjecutarInstruccion(QStringLiteral("QRCd=") + QString::number(x) + u';' +
                        QString::number(a - tb::kLadoQR) + u';' + QString::number(x + tb::kLadoQR) +
                        u';' + QString::number(a) + QStringLiteral(";QRTicketBAI"));
}

bool TfGENELIMP::DetenerPorSimbolosFiscales()
{
    if (m_avisosSimbolos.isEmpty() || !ReglasTicketBAI())
        return false;
    // Nothing of the run may reach the customer without its fiscal codes: no PDF is written and
    // the printer's job is abandoned.
    m_formatoInvalido = true;
    m_trabajoAbandonado = true;
    if (m_impresora && m_pintorImpresora && m_pintorImpresora->isActive())
        m_impresora->abort();
    MensajeAviso(QStringLiteral("No se ha impreso el documento: no se han podido dibujar los "
                                "códigos del documento fiscal (impreso ") +
                 m_codigoFormato + QStringLiteral(").\n") + m_avisosSimbolos.join(u'\n'));
    m_avisosSimbolos.clear();
    return true;
}
