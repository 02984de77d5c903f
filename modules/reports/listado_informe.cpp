// The run-time listing report: the layout of the bands from the settings, and the pages laid out
// one at a time into the page store or onto a printer.
//
// File map: this file holds the layout, the page generator and the outputs (printer, PDF, the
// text, HTML and spreadsheet filters); the restrictions block's text is made in
// restricciones_listado.cpp.
//
// A page is laid out by one routine (Impl::componerPagina) on a Lienzo: a painter at report
// pixels (1/96 inch) that may also collect the page's texts for the text filters. The store gets
// it on a QPicture; a printer or PDF writer gets it on its own painter, scaled to its resolution.
// The generator's state between pages (the next row, the group's totals, the band that comes
// next) lives in Impl, so a page can be laid out, handed out and the next one started later.
#include "listado_informe.h"

#include "definicion_informe.h"

#include "filas_listado.h"
#include "restricciones_listado.h"

#include "printing/almacen_paginas.h"

#include "common/numeros_fechas.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/grid_export_xlsx.h"
#include "data/table.h"
#include "datamodule/instancia_modulo_datos.h"
#include "datamodule/parametros_generales.h"
#include "datamodule/servicios_informes.h"
#include "services/adaptacion_formularios.h"
#include "services/geneinic.h"
#include "services/informe_rapido.h"
#include "services/manejadores_estandar.h"

#include "pdf/pdf_vectorial_writer.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"
#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include <unicode/ucol.h>

namespace listado_informe {

// The fixed design, in report pixels.
constexpr int kAltoCabecera = 99;
// The display widths, in characters, that share out the title's width among the columns.
constexpr int kAnchoMinimoCaracteres = 2;
constexpr int kAnchoMaximoCaracteres = 80;
constexpr int kTopCabecerasColumna = 79;
constexpr int kAltoCabeceraColumna = 15;
constexpr int kAltoCabeceraGrupo = 32;
constexpr int kAltoDetalle = 15;
constexpr int kAltoPieGrupo = 17;
constexpr int kAltoTotales = 17;
constexpr int kAltoPiePagina = 45;
constexpr int kAnchoLogo = 100;
constexpr int kAltoLogo = 75;
constexpr int kAltoImagenFicha = 105;
constexpr double kMargenSuperiorMm = 10;
constexpr double kMargenInferiorMm = 10;
// The recording's format: 8 keeps a text as its position and characters, under the font the
// recording set last, where the current format stores the whole font again with every text (a
// listing page is hundreds of texts: three times the memory).
constexpr int kFormatoDibujo = 9;

constexpr ValorColor kPlata = informe_rapido::kPlata;

int pixeles(double Milimetros)
{
    return int(std::lround(Milimetros * 96 / 25.4));
}

QColor colorDe(ValorColor Valor)
{
    return AColorQt(Valor);
}

// The fonts of the report, by their use.
enum Fuente {
    FTitulo,
    FEmpresa,
    FCabecera,
    FDetalle,
    FDetalleNegrita,
    FTotal,
    FPie,
    FRestricciones,
    kFuentes
};

QFont hacerFuente(const QString &Familia, int Puntos, bool Negrita)
{
    QFont f(Familia);
    // Pixel sizes: the page is drawn at 96 pixels an inch whatever the device, which scales.
    f.setPixelSize(int(std::lround(Puntos * 96.0 / 72.0)));
    f.setBold(Negrita);
    f.setKerning(false);
    return f;
}

// A font with what its texts are measured with: the advances of ASCII characters are kept, so
// measuring a cell is a sum of look-ups.
struct FuenteMedida
{
    QFont fuente;
    int puntos = 8;
    QFontMetricsF metricas{QFont()};
    std::array<qreal, 128> avances{};
    qreal ascenso = 0;
    qreal lineas = 0;

    void asignar(const QFont &F, int Puntos)
    {
        fuente = F;
        puntos = Puntos;
        metricas = QFontMetricsF(F);
        for (int c = 0; c < 128; ++c)
            avances[size_t(c)] = c < 32 ? 0 : metricas.horizontalAdvance(QChar(c));
        ascenso = metricas.ascent();
        lineas = metricas.lineSpacing();
        otros.clear();
    }

    qreal ancho(const QString &Texto) const
    {
        qreal total = 0;
        for (const QChar c : Texto) {
            if (c.unicode() < 128) {
                total += avances[c.unicode()];
                continue;
            }
            // Other characters of scripts whose letters are not joined or reshaped by their
            // neighbours are measured once each; any other text is measured whole.
            if (!solo(c))
                return metricas.horizontalAdvance(Texto);
            auto otro = otros.find(c.unicode());
            if (otro == otros.end())
                otro = otros.emplace(c.unicode(), metricas.horizontalAdvance(c)).first;
            total += otro->second;
        }
        return total;
    }

    static bool solo(QChar C)
    {
        if (C.isSurrogate() || C.isMark() || C.category() == QChar::Other_Format)
            return false;
        switch (C.script()) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
            return true;
        case QChar::Script_Hangul:
            return C.unicode() >= 0xAC00 && C.unicode() <= 0xD7A3; // whole syllables
        default:
            return false;
        }
    }

    mutable std::unordered_map<char16_t, qreal> otros;
};

// One text drawn on a page, for the text filters.
struct TextoColocado
{
    qreal x = 0;
    qreal y = 0;
    QString texto;
};

// What the text filters collect while the pages are laid out.
struct Recogida
{
    std::vector<std::vector<TextoColocado>> paginas;
    std::vector<QStringList> filas; // the detail rows' cells, in column order
};

// The surface a page is laid out on. What a page draws is kept until the page is complete and
// then handed to the painter (when there is one) in an order that costs the least: the
// backgrounds first, in their order, with the backgrounds of consecutive bands of one colour
// joined into one; then lines, frames and pictures; then the texts grouped by font and colour,
// so the recording holds each change of font or pen once and not once a cell. Nothing a page
// draws lies over a text, so the order changes nothing on the paper. The texts also go to the
// filters' collector when there is one.
class Lienzo
{
public:
    Lienzo(QPainter *Pintor, const std::array<FuenteMedida, kFuentes> &Fuentes, Recogida *R)
        : p(Pintor)
        , fuentes(Fuentes)
        , recogida(R)
    {
        if (recogida)
            recogida->paginas.emplace_back();
    }

    // A page of the vector PDF writer, whose origin (the band area's corner) lies at Origen
    // report pixels from the paper's corner.
    Lienzo(plat::TPdfVectorialWriter &Pdf, const QPoint &Origen,
           const std::array<FuenteMedida, kFuentes> &Fuentes)
        : p(nullptr)
        , pdf(&Pdf)
        , origen(Origen)
        , fuentes(Fuentes)
        , recogida(nullptr)
    {}

    ~Lienzo() { terminar(); }
    Lienzo(const Lienzo &) = delete;
    Lienzo &operator=(const Lienzo &) = delete;

    void rellenar(const QRect &Caja, const QColor &Color)
    {
        if (!dibuja() || Caja.width() <= 0 || Caja.height() <= 0)
            return;
        if (!rellenos.empty()) {
            Relleno &ultimo = rellenos.back();
            if (ultimo.color == Color && ultimo.caja.left() == Caja.left() &&
                ultimo.caja.width() == Caja.width() && ultimo.caja.bottom() + 1 == Caja.top()) {
                ultimo.caja.setBottom(Caja.bottom());
                return;
            }
        }
        rellenos.push_back({Caja, Color});
    }

    void linea(int X1, int Y, int X2)
    {
        if (dibuja())
            trazos.push_back({Trazo::Linea, QRect(QPoint(X1, Y), QPoint(X2, Y)), QImage(), false});
    }

    void marco(const QRect &Caja)
    {
        if (dibuja())
            trazos.push_back({Trazo::Marco, Caja, QImage(), false});
    }

    void imagen(const QRect &Caja, const QImage &Imagen, bool Estirar)
    {
        if (dibuja() && !Imagen.isNull() && !Caja.isEmpty())
            trazos.push_back({Trazo::Imagen, Caja, Imagen, Estirar});
    }

    // A text in a box: one line cut at the box's width, or wrapped into as many lines as the
    // box's height holds.
    void texto(const QRect &Caja, const QString &Texto, Fuente F, const QColor &Color,
               Qt::Alignment Alineacion, bool Ajustar = false)
    {
        if (Texto.isEmpty() || Caja.width() <= 0)
            return;
        const FuenteMedida &m = fuentes[F];
        if (Ajustar) {
            const QStringList lineas = partir(Texto, m, Caja.width());
            const int caben = std::max(1, int(Caja.height() / m.lineas));
            for (int i = 0; i < lineas.size() && i < caben; ++i)
                unaLinea(Caja.adjusted(0, int(i * m.lineas), 0, 0), lineas.at(i), F, Color,
                         Alineacion);
            return;
        }
        unaLinea(Caja, Texto, F, Color, Alineacion);
    }

    Recogida *recogidaFilas() const { return recogida; }

    // The lines a text takes in a width: broken at blanks, a word too long for the width
    // broken where it reaches the edge; line breaks of the text kept.
    static QStringList partir(const QString &Texto, const FuenteMedida &M, int Ancho)
    {
        QStringList lineas;
        for (const QString &parrafo : Texto.split(u'\n')) {
            QString actual;
            for (const QString &palabra : QString(parrafo).remove(u'\r').split(u' ')) {
                const QString prueba = actual.isEmpty() ? palabra : actual + u' ' + palabra;
                if (M.ancho(prueba) <= Ancho) {
                    actual = prueba;
                    continue;
                }
                if (!actual.isEmpty())
                    lineas.append(actual);
                actual = palabra;
                while (actual.size() > 1 && M.ancho(actual) > Ancho) {
                    int n = int(actual.size()) - 1;
                    while (n > 1 && M.ancho(actual.left(n)) > Ancho)
                        --n;
                    lineas.append(actual.left(n));
                    actual = actual.mid(n);
                }
            }
            lineas.append(actual);
        }
        return lineas;
    }

private:
    struct Relleno
    {
        QRect caja;
        QColor color;
    };
    struct Trazo
    {
        enum Tipo { Linea, Marco, Imagen } tipo;
        QRect caja;
        QImage imagen;
        bool estirar;
    };
    struct Texto
    {
        QPointF punto;
        QString texto;
        Fuente fuente;
        QRgb color;
    };

    void unaLinea(const QRect &Caja, QString Texto, Fuente F, const QColor &Color,
                  Qt::Alignment Alineacion)
    {
        const FuenteMedida &m = fuentes[F];
        if (Texto.contains(u'\n')) {
            Texto.remove(u'\r');
            Texto.replace(u'\n', u' ');
        }
        qreal ancho = m.ancho(Texto);
        if (ancho > Caja.width()) {
            // Cut at the box's edge, as a label that does not grow.
            int n = int(Texto.size());
            while (n > 0 && m.ancho(Texto.left(n)) > Caja.width())
                --n;
            Texto.truncate(n);
            if (Texto.isEmpty())
                return;
            ancho = m.ancho(Texto);
        }
        qreal x = Caja.left() + 1;
        if (Alineacion & Qt::AlignRight)
            x = Caja.right() + 1 - ancho - 1;
        else if (Alineacion & Qt::AlignHCenter)
            x = Caja.left() + (Caja.width() - ancho) / 2;
        if (dibuja())
            textos.push_back({QPointF(x, Caja.top() + 1 + m.ascenso), Texto, F, Color.rgba()});
        if (recogida)
            recogida->paginas.back().push_back({x, qreal(Caja.top()), Texto});
    }

    bool dibuja() const { return p || pdf; }

    void terminar()
    {
        if (pdf) {
            terminarPDF();
            return;
        }
        if (!p)
            return;
        for (const Relleno &r : rellenos)
            p->fillRect(r.caja, r.color);
        if (!trazos.empty()) {
            p->setPen(Qt::black);
            p->setBrush(Qt::NoBrush);
        }
        for (const Trazo &t : trazos) {
            switch (t.tipo) {
            case Trazo::Linea:
                p->drawLine(t.caja.topLeft(), t.caja.topRight());
                break;
            case Trazo::Marco:
                p->drawRect(t.caja);
                break;
            case Trazo::Imagen:
                if (t.estirar) {
                    p->drawImage(t.caja, t.imagen);
                } else {
                    // Not stretched: the picture at its size from the corner, cut at the box.
                    const QRect origen(0, 0, std::min(t.caja.width(), t.imagen.width()),
                                       std::min(t.caja.height(), t.imagen.height()));
                    p->drawImage(QRect(t.caja.topLeft(), origen.size()), t.imagen, origen);
                }
                break;
            }
        }
        std::stable_sort(textos.begin(), textos.end(), [](const Texto &a, const Texto &b) {
            return a.fuente < b.fuente || (a.fuente == b.fuente && a.color < b.color);
        });
        int fuente = -1;
        QRgb color = 0;
        bool conColor = false;
        for (const Texto &t : textos) {
            if (t.fuente != fuente) {
                p->setFont(fuentes[t.fuente].fuente);
                fuente = t.fuente;
            }
            if (!conColor || t.color != color) {
                p->setPen(QColor::fromRgba(t.color));
                color = t.color;
                conColor = true;
            }
            p->drawText(t.punto, t.texto);
        }
    }

    // The same page on the vector PDF writer, in millimetres from the paper's corner; its
    // standard faces stand for the report's (Helvetica has Arial's widths).
    void terminarPDF()
    {
        const auto mm = [](double Pixeles) { return Pixeles * 25.4 / 96.0; };
        const double ox = origen.x();
        const double oy = origen.y();
        for (const Relleno &r : rellenos)
            pdf->DrawRect(mm(ox + r.caja.left()), mm(oy + r.caja.top()),
                          mm(ox + r.caja.left() + r.caja.width()),
                          mm(oy + r.caja.top() + r.caja.height()), 0, 0, 1, 96, r.color,
                          plat::PenStyle::Clear, r.color, plat::BrushStyle::Solid);
        for (const Trazo &t : trazos) {
            const QRect &c = t.caja;
            switch (t.tipo) {
            case Trazo::Linea:
                pdf->DrawLine(mm(ox + c.left()), mm(oy + c.top()), mm(ox + c.right()),
                              mm(oy + c.top()), 1, 96, Qt::black, plat::PenStyle::Solid);
                break;
            case Trazo::Marco:
                pdf->DrawRect(mm(ox + c.left()), mm(oy + c.top()), mm(ox + c.left() + c.width()),
                              mm(oy + c.top() + c.height()), 0, 0, 1, 96, Qt::black,
                              plat::PenStyle::Solid, Qt::white, plat::BrushStyle::Clear);
                break;
            case Trazo::Imagen: {
                QImage imagen = t.imagen;
                QRect caja = c;
                if (!t.estirar) {
                    const QSize tamano(std::min(c.width(), imagen.width()),
                                       std::min(c.height(), imagen.height()));
                    imagen = imagen.copy(QRect(QPoint(0, 0), tamano));
                    caja = QRect(c.topLeft(), tamano);
                }
                pdf->DrawGraphic(mm(ox + caja.left()), mm(oy + caja.top()),
                                 mm(ox + caja.left() + caja.width()),
                                 mm(oy + caja.top() + caja.height()), imagen);
                break;
            }
            }
        }
        std::stable_sort(textos.begin(), textos.end(), [](const Texto &a, const Texto &b) {
            return a.fuente < b.fuente || (a.fuente == b.fuente && a.color < b.color);
        });
        int fuente = -1;
        QRgb color = 0;
        for (const Texto &t : textos) {
            if (t.fuente != fuente || t.color != color) {
                const FuenteMedida &f = fuentes[t.fuente];
                // The size the page was measured with: whole pixels at 96 an inch.
                pdf->SetFont(f.fuente.family(), f.fuente.pixelSize() * 72.0 / 96,
                             QColor::fromRgba(t.color), f.fuente.bold(), false);
                fuente = t.fuente;
                color = t.color;
            }
            pdf->DrawText(mm(ox + t.punto.x()), mm(oy + t.punto.y() - fuentes[t.fuente].ascenso),
                          t.texto);
        }
    }

    QPainter *p;
    plat::TPdfVectorialWriter *pdf = nullptr;
    QPoint origen;
    const std::array<FuenteMedida, kFuentes> &fuentes;
    Recogida *recogida;
    std::vector<Relleno> rellenos;
    std::vector<Trazo> trazos;
    std::vector<Texto> textos;
};

// A visible field's column and what the layout decided for it.
struct Columna
{
    plat::Field *campo = nullptr;
    int numero = 0;
    QString titulo;
    bool numerica = false; // float: right-aligned, formatted with its mask, may be totalled
    bool imagen = false;   // a picture or binary field
    bool hora = false;     // a date-time whose name holds "HORA"
    bool fecha = false;
    bool memo = false;
    bool conTotal = false;
    QString mascara;
    // List layout: left edge and printed width. Card layout: the caption's and the value's boxes.
    int izquierda = 0;
    int ancho = 0;
    QRect titular;
    QRect valor;
};

// A row read from the data set: what its bands print.
struct Fila
{
    QStringList textos;
    std::vector<double> valores;
    std::vector<QImage> imagenes;
    QByteArray grupo;          // the group's key (claveGrupo of each group field)
    QStringList cabeceraGrupo; // caption and text pairs of the group header
    QStringList instrucciones; // the row's "InstruccionesListado" lines
    bool negrita = false;
};

// What comes next in a run.
enum class Fase { CabeceraGrupo, Detalle, PieGrupo, Totales, Fin };

// The general parameter that puts the restrictions block on the listings.
bool listarRestricciones()
{
    return ParametroGeneral(QStringLiteral("ListarRestricciones")) == QLatin1String("SI");
}

QString tituloCampo(const QString &Nombre)
{
    if (Nombre.contains(u' '))
        return Nombre;
    return AbreviarTexto(Nombre, 1);
}

// The comparison of texts that the databases sort by: the root collation at primary strength
// (case and accents ignored), as the SQL layer's text columns compare on every engine.
class ComparacionTextos
{
public:
    ComparacionTextos()
    {
        UErrorCode estado = U_ZERO_ERROR;
        m_collator = ucol_open("", &estado);
        if (U_FAILURE(estado)) {
            m_collator = nullptr;
            return;
        }
        ucol_setStrength(m_collator, UCOL_PRIMARY);
        ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &estado);
    }
    ~ComparacionTextos()
    {
        if (m_collator)
            ucol_close(m_collator);
    }
    ComparacionTextos(const ComparacionTextos &) = delete;
    ComparacionTextos &operator=(const ComparacionTextos &) = delete;

    // The text's sort key: equal keys for texts the databases take as equal. Trailing blanks do
    // not count, as in their "=".
    QByteArray clave(QString Texto) const
    {
        while (Texto.endsWith(u' '))
            Texto.chop(1);
        if (!m_collator)
            return Texto.toCaseFolded().toUtf8();
        const auto *u = reinterpret_cast<const UChar *>(Texto.utf16());
        QByteArray clave(64, Qt::Uninitialized);
        int32_t n =
            ucol_getSortKey(m_collator, u, int32_t(Texto.size()),
                            reinterpret_cast<uint8_t *>(clave.data()), int32_t(clave.size()));
        if (n > clave.size()) {
            clave.resize(n);
            n = ucol_getSortKey(m_collator, u, int32_t(Texto.size()),
                                reinterpret_cast<uint8_t *>(clave.data()), int32_t(clave.size()));
        }
        clave.resize(std::max(0, n - 1)); // without the final zero
        return clave;
    }

private:
    UCollator *m_collator = nullptr;
};

// A group field's part of the group key: rows whose keys are equal are one group, as the
// database's ORDER BY puts them together: texts by the databases' comparison, a Null apart from
// every value (an empty text included), other values by their text.
QByteArray claveGrupo(const plat::Field &Campo)
{
    static const ComparacionTextos comparacion;
    if (Campo.IsNull())
        return QByteArrayLiteral("\x01");
    switch (Campo.DataType()) {
    case plat::FieldType::String:
    case plat::FieldType::WideString:
    case plat::FieldType::Memo:
        return 'T' + comparacion.clave(Campo.AsString());
    default:
        return 'V' + Campo.AsString().toUtf8();
    }
}

} // namespace listado_informe

using namespace listado_informe;

class TfGENELPRO::Impl
{
public:
    explicit Impl(TfGENELPRO &Listado)
        : q(Listado)
    {}

    TfGENELPRO &q;
    InformeQR informe;

    // --- Layout of the last run
    int anchoTitulo = 750;
    double margenIzquierdo = 5;
    double margenDerecho = 5;
    QSize tamanoPagina{794, 1123};
    QPageSize::PageSizeId papel = QPageSize::A4;
    std::vector<Columna> columnas;
    QList<plat::Field *> campos; // visible fields in column order
    int ixMaxCampo = -1;
    plat::Field *campoInstrucciones = nullptr;
    QStringList camposGrupo;
    std::vector<plat::Field *> camposGrupoCampos;
    std::vector<plat::Field *> camposGrupoOcultos;
    bool conGrupos = false;
    bool conTotales = false;
    bool ficha = false;
    int altoDetalleFicha = 0;
    std::array<FuenteMedida, kFuentes> fuentes;
    QColor colorCabeceraGrupo{Qt::lightGray};
    QColor colorDetalle{Qt::lightGray};
    QColor colorPieGrupo{Qt::lightGray};
    QColor colorTotales{Qt::white};
    QColor colorCabecera{Qt::white};
    QColor fondoTitulos{Qt::black};
    QColor letraTitulos{Qt::white};
    QColor colorTitulo{0, 128, 128};
    QColor colorRestricciones{128, 0, 0};
    QColor colorEtiquetaGrupo{0, 0, 128};
    QColor colorTextoGrupo{Qt::black};
    QImage logo;
    QString nombreEmpresa;
    QString textoFecha;
    bool conFecha = true;

    // --- Restrictions block, kept by the listing itself
    QString textoFormulario; // what the calling form gave when the listing was made
    CabeceraListado cabecera;

    // --- The rows the listing owns (TomarFilas), and the statement of the query they came from
    // (null when they did not come from one), which the restrictions block still names.
    std::unique_ptr<FilasListado> filasPropias;
    QString sentenciaOrigen;
    QString tablaOrigen; // the table whose rows they are (a TOKTTable's), or empty

    // --- State of the run
    enum class Estado { Parado, Generando, Terminado };
    Estado estado = Estado::Parado;
    bool cancelado = false;
    TAlmacenPaginas *almacen = nullptr;
    int pagina = 0;
    int siguiente = 0; // the next row to read
    int filas = 0;
    Fase fase = Fase::Fin;
    bool grupoAbierto = false;
    QByteArray grupoActual;
    bool hayFila = false;
    Fila fila; // the row read and not yet printed
    std::vector<double> sumaGrupo;
    std::vector<double> sumaTotal;

    // --- Layout
    void preparar();
    void construirColumnas();
    void construirFicha();
    void aplicarAspecto();
    void numerarColumnas();
    void prepararRestricciones();

    // --- Generation
    void iniciar();
    bool leerFila();
    Fila leer(int Posicion);
    QString textoCelda(const Columna &C) const;
    QString textoTotal(const Columna &C, double Valor) const;
    bool componerPagina(Lienzo &L);
    int cabeceraPagina(Lienzo &L);
    void piePagina(Lienzo &L);
    int altoDetalle(const Fila &F) const;
    void detalle(Lienzo &L, int Y, int Alto, const Fila &F);
    void cabeceraGrupo(Lienzo &L, int Y, const Fila &F);
    int altoSumas(const std::vector<double> &Sumas) const;
    void sumas(Lienzo &L, int Y, int Arriba, int Alto, const QColor &Fondo,
               const std::vector<double> &Sumas, bool LineaArriba, int TopLinea);
    using HacerLienzo = std::function<std::unique_ptr<Lienzo>(bool Dibujar)>;
    void todasLasPaginas(const HacerLienzo &Hacer, int Desde, int Hasta,
                         const std::function<void()> &NuevaPagina);
    QPoint origenPagina() const
    {
        return QPoint(pixeles(margenIzquierdo), pixeles(kMargenSuperiorMm));
    }
};

// ---- Layout ---------------------------------------------------------------------------------

void TfGENELPRO::Impl::numerarColumnas()
{
    plat::DataSet &ds = *q.DataSet;
    const int n = ds.FieldCount();
    campoInstrucciones = nullptr;
    ixMaxCampo = n - 1;
    if (n > 0 && ds.Fields(n - 1)->FieldName() == QLatin1String("InstruccionesListado")) {
        campoInstrucciones = ds.Fields(n - 1);
        ixMaxCampo = n - 2;
    }
    // Hidden names are whole field names: "Id" hides the field Id and not IdCliente.
    static const QRegularExpression separadores(QStringLiteral("[,;|\\s]+"));
    QStringList ocultos = q.CamposNoVisibles.split(separadores, Qt::SkipEmptyParts);
    for (QString &o : ocultos)
        o = o.toUpper();
    campos.clear();
    int columna = 0;
    for (int i = 0; i <= ixMaxCampo; ++i) {
        plat::Field *f = ds.Fields(i);
        if (f->Tag() == kTagOculto || ocultos.contains(f->FieldName().toUpper())) {
            f->SetTag(kTagOculto);
            continue;
        }
        f->SetTag(columna++);
        campos.append(f);
    }
}

void TfGENELPRO::Impl::preparar()
{
    if (!q.DataSet)
        throw plat::Error(QStringLiteral("El listado no tiene datos que listar."));
    if (q.EsFormatoFicha && q.NumeroColumnasFicha <= 0)
        throw plat::Error(QStringLiteral(
            "El formato ficha necesita al menos una columna por ficha (Número de columnas)."));
    plat::DataSet &ds = *q.DataSet;
    // A table is listed whole: all its rows in one window.
    if (auto *tabla = dynamic_cast<TOKTTable *>(&ds); tabla && !tabla->Mostrar100Percent) {
        tabla->Close();
        tabla->Mostrar100Percent = true;
        tabla->Open();
    } else if (!ds.Active()) {
        ds.Open();
    }

    // Paper, orientation and widths.
    const QString tamano = q.TamanioPagina.isEmpty() ? QStringLiteral("A4") : q.TamanioPagina;
    const bool a4 = tamano == QLatin1String("A4");
    papel = tamano == QLatin1String("A3") ? QPageSize::A3 : QPageSize::A4;
    const bool apaisado = q.Orientacion == QPageLayout::Landscape;
    anchoTitulo = apaisado ? (a4 ? 1047 : 1511) : (a4 ? 750 : 1047);
    const QSizeF mm = QPageSize(papel).size(QPageSize::Millimeter);
    tamanoPagina = apaisado ? QSize(pixeles(mm.height()), pixeles(mm.width()))
                            : QSize(pixeles(mm.width()), pixeles(mm.height()));
    margenIzquierdo = apaisado ? 10 : 5;
    margenDerecho = apaisado ? 10 : 5;

    numerarColumnas();
    if (!q.EsFormatoFicha && campos.size() > kMaxColumnas)
        throw plat::Error(
            QStringLiteral("El listado tiene %1 columnas visibles y admite como máximo %2: "
                           "oculte alguna columna.")
                .arg(campos.size())
                .arg(kMaxColumnas));

    ficha = q.EsFormatoFicha;
    // Texts.
    QString familia = q.LBFont ? q.LBFont->family() : QStringLiteral("Arial");
    if (familia.isEmpty())
        familia = QStringLiteral("Arial");
    fuentes[FTitulo].asignar(hacerFuente(QStringLiteral("Arial"), 12, true), 12);
    fuentes[FEmpresa].asignar(hacerFuente(QStringLiteral("Arial"), 10, true), 10);
    fuentes[FPie].asignar(hacerFuente(QStringLiteral("Arial"), 8, false), 8);
    fuentes[FRestricciones].asignar(hacerFuente(QStringLiteral("Arial"), 8, false), 8);
    fuentes[FCabecera].asignar(hacerFuente(familia, 8, true), 8);
    fuentes[FDetalle].asignar(hacerFuente(familia, 8, false), 8);
    fuentes[FDetalleNegrita].asignar(hacerFuente(familia, 8, true), 8);
    fuentes[FTotal].asignar(hacerFuente(familia, 8, true), 8);

    // Groups: the parts of the expression; a group field is shown in the group header only
    // when it is not a column.
    conGrupos = !q.GroupExpression.trimmed().isEmpty() && !ficha;
    camposGrupo.clear();
    camposGrupoCampos.clear();
    camposGrupoOcultos.clear();
    if (conGrupos) {
        for (QString parte : q.GroupExpression.split(u'+', Qt::SkipEmptyParts)) {
            parte = parte.trimmed();
            if (parte.size() >= 2 && parte.startsWith(u'\'') && parte.endsWith(u'\''))
                parte = parte.mid(1, parte.size() - 2);
            camposGrupo.append(parte);
            if (plat::Field *f = ds.FindField(parte))
                camposGrupoCampos.push_back(f);
        }
        for (int i = 0; i <= ixMaxCampo; ++i) {
            plat::Field *f = ds.Fields(i);
            if (f->Tag() == kTagOculto && camposGrupo.contains(f->FieldName(), Qt::CaseInsensitive))
                camposGrupoOcultos.push_back(f);
        }
    }
    conTotales = !q.ColumnasConTotales.isEmpty() && !ficha;

    if (ficha)
        construirFicha();
    else
        construirColumnas();
    aplicarAspecto();

    // The company and the date of the print.
    nombreEmpresa = Servicios().NombreEmpresaActual;
    conFecha = !Servicios().DesactivarFechaHoraEnListados;
    const plat::DateTime ahora = plat::now();
    textoFecha = QStringLiteral("Impreso el ") + plat::regional::dateToStr(ahora) + u' ' +
                 plat::regional::timeToStr(ahora);
}

void TfGENELPRO::Impl::construirColumnas()
{
    plat::DataSet &ds = *q.DataSet;
    // Widths written with "." (custom reports, whatever the station's locale) or with the
    // decimal comma of older texts both read.
    const QList<double> formato = LeerFormatoColumnas(q.FormatoColumnas);
    const auto f = [&](int Indice) -> double {
        if (q.FormatoColumnas.isEmpty()) {
            // A display width in characters, kept within what a column can show: a text of
            // thousands of characters (a work table's column of unknown length) would leave the
            // other columns no room, and a column of width 0 would not print.
            return std::clamp(ds.Fields(Indice)->DisplayWidth(), kAnchoMinimoCaracteres,
                              kAnchoMaximoCaracteres);
        }
        return formato.value(Indice);
    };
    double suma = 0;
    for (plat::Field *campo : std::as_const(campos))
        suma += f(campo->Index());
    QStringList conTotal;
    for (const QString &n : q.ColumnasConTotales.split(u',', Qt::SkipEmptyParts))
        conTotal.append(n.trimmed());
    const bool todas = q.ColumnasConTotales == QLatin1String("Todas");

    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    columnas.clear();
    int izquierda = 0;
    for (plat::Field *campo : std::as_const(campos)) {
        Columna c;
        c.campo = campo;
        c.numero = campo->Tag();
        c.titulo = tituloCampo(campo->FieldName());
        c.numerica = campo->DataType() == plat::FieldType::Float;
        c.imagen = campo->DataType() == plat::FieldType::Blob;
        c.fecha = campo->DataType() == plat::FieldType::DateTime;
        c.hora = c.fecha && campo->FieldName().toUpper().contains(QLatin1String("HORA"));
        c.memo = campo->DataType() == plat::FieldType::Memo;
        c.conTotal = conTotales && c.numerica &&
                     (todas || conTotal.contains(campo->FieldName(), Qt::CaseInsensitive));
        if (servicios && (c.numerica || c.conTotal))
            c.mascara = AdaptacionFormularios::ReasignaPlantilla(campo->FieldName());
        int ancho = 0;
        const double fi = f(campo->Index());
        if (suma > 0 && std::isfinite(fi))
            ancho = std::max(0, int(std::trunc(fi * (anchoTitulo / suma))));
        c.izquierda = izquierda;
        c.ancho = std::max(0, ancho - 2);
        c.valor = QRect(c.izquierda, 0, c.ancho, kAltoDetalle);
        izquierda += ancho;
        columnas.push_back(c);
    }
}

void TfGENELPRO::Impl::construirFicha()
{
    const int v = int(campos.size());
    const int c = q.NumeroColumnasFicha;
    const int l = std::max(0, q.NumeroLineasMemoFicha);
    const double cw = double(anchoTitulo) / c;
    // Rows a card column holds: enough for every field to fall inside the card's columns, and at
    // least one.
    const int r = std::max(1, (v + c - 1) / c);
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    columnas.clear();
    int y = 17;
    int maximo = 17;
    for (int k = 0; k < v; ++k) {
        plat::Field *campo = campos.at(k);
        Columna col;
        col.campo = campo;
        col.numero = k;
        col.titulo = tituloCampo(campo->FieldName());
        col.numerica = campo->DataType() == plat::FieldType::Float;
        col.imagen = campo->DataType() == plat::FieldType::Blob;
        col.fecha = campo->DataType() == plat::FieldType::DateTime;
        col.hora = col.fecha && campo->FieldName().toUpper().contains(QLatin1String("HORA"));
        col.memo = campo->DataType() == plat::FieldType::Memo;
        if (servicios && col.numerica)
            col.mascara = AdaptacionFormularios::ReasignaPlantilla(campo->FieldName());
        const int x = int(std::trunc(cw * (k / r)));
        if (k % r != 0)
            y += 17;
        else
            y = 17;
        const int anchoTitular = int(std::trunc(cw / 3)) - 4;
        col.titular = QRect(x + 4, y, anchoTitular, 15);
        const int alto = col.imagen ? kAltoImagenFicha : (col.memo ? l * 15 + 2 : 17);
        col.valor =
            QRect(col.titular.left() + anchoTitular + 4, y, int(std::trunc(cw * 2 / 3)) - 8, alto);
        col.izquierda = col.valor.left();
        col.ancho = col.valor.width();
        if (col.memo)
            y += l * 15 - 13;
        maximo = std::max(maximo, y);
        columnas.push_back(col);
    }
    altoDetalleFicha = maximo + 32;
}

// The company's report look: margins, band and label colours, the face and the compression of
// the columns, through the services form's model of a report.
void TfGENELPRO::Impl::aplicarAspecto()
{
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    InformeRapido modelo;
    modelo.MargenIzquierdo = int(margenIzquierdo);
    const auto banda = [&](const QString &Nombre, ValorColor Color) {
        ElementoInforme e;
        e.Nombre = Nombre;
        e.Clase = ClaseElementoInforme::Banda;
        e.Color = Color;
        e.Ancho = anchoTitulo;
        modelo.Elementos.append(e);
        return int(modelo.Elementos.size() - 1);
    };
    const int bCabecera = banda(QStringLiteral("PageHeader"), informe_rapido::kBlanco);
    const int bGrupo = banda(QStringLiteral("BandaCabeceraGrupo"), kPlata);
    const int bDetalle = banda(QStringLiteral("BandaDetalle"), kPlata);
    const int bPie = banda(QStringLiteral("BandaPieGrupo"), kPlata);
    const int bTotales = banda(QStringLiteral("BandaTotales"), informe_rapido::kBlanco);
    ElementoInforme logoElemento;
    logoElemento.Nombre = QStringLiteral("TituloLogotipoEmpresa");
    logoElemento.Clase = ClaseElementoInforme::Imagen;
    logoElemento.Banda = bCabecera;
    logoElemento.Ancho = kAnchoLogo;
    logoElemento.Alto = kAltoLogo;
    modelo.Elementos.append(logoElemento);
    const int primeraColumna = int(modelo.Elementos.size());
    for (const Columna &c : columnas) {
        ElementoInforme e;
        e.Nombre = QStringLiteral("LBCabecera") + QString::number(c.numero);
        e.Banda = ficha ? bDetalle : bCabecera;
        e.Izquierda = ficha ? c.titular.left() : c.izquierda;
        e.Ancho = ficha ? c.titular.width() : c.ancho;
        e.Color = informe_rapido::kNegro;
        e.FuenteColor = informe_rapido::kBlanco;
        e.FuenteNombre = fuentes[FCabecera].fuente.family();
        modelo.Elementos.append(e);
        e.Nombre = QStringLiteral("LBDetalle") + QString::number(c.numero);
        e.Banda = bDetalle;
        e.Izquierda = c.izquierda;
        e.Ancho = c.ancho;
        e.Color = kPlata;
        e.FuenteColor = informe_rapido::kNegro;
        e.Clase = ClaseElementoInforme::EtiquetaDerivada;
        modelo.Elementos.append(e);
    }
    Q_UNUSED(bTotales);
    if (!servicios)
        return;
    servicios->AplicarParametrosQuickReport(modelo);
    margenIzquierdo = modelo.MargenIzquierdo;
    colorCabecera = colorDe(modelo.Elementos[bCabecera].Color);
    colorCabeceraGrupo = colorDe(modelo.Elementos[bGrupo].Color);
    colorDetalle = colorDe(modelo.Elementos[bDetalle].Color);
    colorPieGrupo = colorDe(modelo.Elementos[bPie].Color);
    colorTotales = colorDe(modelo.Elementos[bTotales].Color);
    colorTitulo = servicios->GetBetterColor(QColor(0, 128, 128));
    colorRestricciones = servicios->GetBetterColor(QColor(128, 0, 0));
    colorEtiquetaGrupo = servicios->GetBetterColor(QColor(0, 0, 128));
    if (!columnas.empty()) {
        const ElementoInforme &t = modelo.Elementos[primeraColumna];
        fondoTitulos = colorDe(t.Color);
        letraTitulos = colorDe(t.FuenteColor);
        if (letraTitulos == fondoTitulos)
            letraTitulos = fondoTitulos.lightness() > 128 ? Qt::black : Qt::white;
        if (!t.FuenteNombre.isEmpty() && t.FuenteNombre != fuentes[FCabecera].fuente.family()) {
            const QString familia = t.FuenteNombre;
            fuentes[FCabecera].asignar(hacerFuente(familia, 8, true), 8);
            fuentes[FDetalle].asignar(hacerFuente(familia, 8, false), 8);
            fuentes[FDetalleNegrita].asignar(hacerFuente(familia, 8, true), 8);
            fuentes[FTotal].asignar(hacerFuente(familia, 8, true), 8);
        }
        // The compression moves and narrows the labels.
        for (size_t i = 0; i < columnas.size(); ++i) {
            Columna &c = columnas[i];
            const ElementoInforme &titular = modelo.Elementos[primeraColumna + int(2 * i)];
            if (ficha) {
                c.titular.setLeft(titular.Izquierda);
                c.titular.setWidth(titular.Ancho);
            } else {
                c.izquierda = titular.Izquierda;
                c.ancho = titular.Ancho;
                c.valor = QRect(c.izquierda, 0, c.ancho, kAltoDetalle);
            }
        }
    }
    // The company logo, centred and stretched over its box.
    QString ruta = Servicios().LogotipoEmpresa;
    if (!ruta.isEmpty() && QFileInfo(ruta).isRelative())
        ruta = QDir(Servicios().DirectorioPrograma).filePath(ruta);
    ElementoInforme &elementoLogo = modelo.Elementos[bTotales + 1];
    servicios->AsignarLogoEmpresa(elementoLogo, ruta);
    logo = elementoLogo.Imagen;
}

void TfGENELPRO::Impl::prepararRestricciones()
{
    cabecera = CabeceraListado();
    cabecera.AlturaDisenoBanda = kAltoCabecera;
    cabecera.Apaisado = q.Orientacion == QPageLayout::Landscape;
    cabecera.TopsDisenoEtiquetas.append(QStringLiteral("TituloNombreEmpresa=32"));
    cabecera.TopsDisenoEtiquetas.append(QStringLiteral("LBCabecera=") +
                                        QString::number(kTopCabecerasColumna));
    if (!listado_informe::listarRestricciones())
        return;
    if (filasPropias && q.DataSet == filasPropias.get()) {
        cabecera.MemoRestricciones = TextoRestriccionesListado(
            nullptr, sentenciaOrigen.isNull() ? textoFormulario : sentenciaOrigen,
            q.RestriccionesDisenador);
    } else {
        cabecera.MemoRestricciones =
            TextoRestriccionesListado(q.DataSet, textoFormulario, q.RestriccionesDisenador);
    }
    cabecera.RestriccionesPendientes = true;
}

// ---- Generation -----------------------------------------------------------------------------

void TfGENELPRO::Impl::iniciar()
{
    preparar();
    prepararRestricciones();
    filas = q.DataSet->RecordCount();
    siguiente = 0;
    pagina = 0;
    cancelado = false;
    grupoAbierto = false;
    grupoActual.clear();
    sumaGrupo.assign(columnas.size(), 0);
    sumaTotal.assign(columnas.size(), 0);
    hayFila = leerFila();
    // An empty data set prints nothing.
    fase = hayFila ? (conGrupos ? Fase::CabeceraGrupo : Fase::Detalle) : Fase::Fin;
    estado = fase == Fase::Fin ? Estado::Terminado : Estado::Generando;
}

bool TfGENELPRO::Impl::leerFila()
{
    if (siguiente >= filas)
        return false;
    fila = leer(siguiente++);
    return true;
}

QString TfGENELPRO::Impl::textoCelda(const Columna &C) const
{
    const plat::Field &f = *C.campo;
    try {
        if (C.numerica) {
            if (f.IsNull())
                return QString();
            const double v = f.AsFloat();
            return C.mascara.isEmpty() ? plat::regional::floatToStr(v)
                                       : plat::regional::formatFloat(C.mascara, v);
        }
        if (C.fecha) {
            if (f.IsNull())
                return QString();
            const plat::DateTime v = f.AsDateTime();
            if (C.hora)
                return plat::regional::formatDateTime(QStringLiteral("hh:nn:ss"), v);
            if (v.value() == 0)
                return QString();
        }
        return f.DisplayText();
    } catch (const std::exception &) {
        return f.AsString();
    }
}

QString TfGENELPRO::Impl::textoTotal(const Columna &C, double Valor) const
{
    return C.mascara.isEmpty() ? plat::regional::floatToStr(Valor)
                               : plat::regional::formatFloat(C.mascara, Valor);
}

Fila TfGENELPRO::Impl::leer(int Posicion)
{
    plat::DataSet &ds = *q.DataSet;
    const plat::DataSet::RowReader lector(ds, Posicion);
    Fila r;
    r.textos.reserve(qsizetype(columnas.size()));
    r.valores.assign(columnas.size(), 0);
    for (size_t i = 0; i < columnas.size(); ++i) {
        const Columna &c = columnas[i];
        if (c.imagen) {
            if (r.imagenes.empty())
                r.imagenes.resize(columnas.size());
            r.imagenes[i] = QImage::fromData(c.campo->Value().toByteArray());
            r.textos.append(QString());
            continue;
        }
        r.textos.append(textoCelda(c));
        if (c.numerica)
            r.valores[i] = c.campo->AsFloat();
    }
    for (plat::Field *f : camposGrupoCampos) {
        const QByteArray clave = claveGrupo(*f);
        r.grupo += QByteArray::number(clave.size()) + ':' + clave;
    }
    for (plat::Field *f : camposGrupoOcultos)
        r.cabeceraGrupo << tituloCampo(f->FieldName()) + u':' << f->DisplayText();
    if (campoInstrucciones) {
        r.instrucciones = campoInstrucciones->AsString().remove(u'\r').split(u'\n');
        r.negrita = r.instrucciones.value(0).contains(QLatin1String("Negrita"));
    }
    return r;
}

int TfGENELPRO::Impl::cabeceraPagina(Lienzo &L)
{
    bool imprimir = true;
    if (TfGENEINIC::Instancia())
        ManejadoresEstandar::PageHeaderBeforePrint(cabecera, imprimir);
    else {
        cabecera.MemoHabilitado = false;
        cabecera.AlturaBanda = cabecera.AlturaDisenoBanda;
        cabecera.TopsEtiquetas = cabecera.TopsDisenoEtiquetas;
    }
    const int alto = cabecera.AlturaBanda > 0 ? cabecera.AlturaBanda : kAltoCabecera;
    const int desplazamiento = alto - kAltoCabecera;
    L.rellenar(QRect(0, 0, anchoTitulo, alto), colorCabecera);
    L.imagen(QRect(0, 0, kAnchoLogo, kAltoLogo), logo, true);
    L.texto(QRect(0, 12, anchoTitulo, 21), q.Titulo, FTitulo, colorTitulo, Qt::AlignHCenter);
    L.texto(QRect(0, 32, anchoTitulo, 17), nombreEmpresa, FEmpresa, Qt::black, Qt::AlignHCenter);
    if (cabecera.MemoHabilitado) {
        // The block lies under the logo, as wide as the band, wrapped.
        L.texto(QRect(0, kAltoLogo + 2, anchoTitulo, cabecera.AlturaMemo),
                cabecera.MemoRestricciones, FRestricciones, colorRestricciones, Qt::AlignLeft,
                true);
    }
    if (!ficha) {
        const int top = kTopCabecerasColumna + desplazamiento;
        for (const Columna &c : columnas) {
            const QRect caja(c.izquierda, top, c.ancho, kAltoCabeceraColumna);
            L.rellenar(caja, fondoTitulos);
            L.texto(caja, c.titulo, FCabecera, letraTitulos, Qt::AlignLeft);
        }
    }
    return alto;
}

void TfGENELPRO::Impl::piePagina(Lienzo &L)
{
    const int y = tamanoPagina.height() - pixeles(kMargenSuperiorMm) - pixeles(kMargenInferiorMm) -
                  kAltoPiePagina;
    L.texto(QRect(0, y + 8, anchoTitulo, 15), QStringLiteral("Página  ") + QString::number(pagina),
            FPie, Qt::black, Qt::AlignHCenter);
    if (conFecha) {
        // Right edge on the title's right edge; a long date grows to the left.
        const int ancho = std::max(108, int(fuentes[FPie].ancho(textoFecha)) + 4);
        L.texto(QRect(anchoTitulo - ancho, y + 24, ancho, 15), textoFecha, FPie, Qt::black,
                Qt::AlignRight);
    }
}

int TfGENELPRO::Impl::altoDetalle(const Fila &F) const
{
    if (ficha)
        return altoDetalleFicha;
    if (!q.TieneWordWrap)
        return kAltoDetalle;
    const FuenteMedida &m = fuentes[F.negrita ? FDetalleNegrita : FDetalle];
    int lineas = 1;
    for (size_t i = 0; i < columnas.size(); ++i) {
        const QString &t = F.textos.at(qsizetype(i));
        if (t.isEmpty() || (m.ancho(t) <= columnas[i].ancho && !t.contains(u'\n')))
            continue;
        lineas = std::max(lineas, int(Lienzo::partir(t, m, columnas[i].ancho - 2).size()));
    }
    return std::max(kAltoDetalle, int(std::ceil(lineas * m.lineas)) + 2);
}

void TfGENELPRO::Impl::detalle(Lienzo &L, int Y, int Alto, const Fila &F)
{
    L.rellenar(QRect(0, Y, anchoTitulo, Alto), colorDetalle);
    if (ficha)
        L.marco(QRect(0, Y + 2, anchoTitulo - 2, Alto - 2));
    const Fuente fuente = F.negrita ? FDetalleNegrita : FDetalle;
    for (size_t i = 0; i < columnas.size(); ++i) {
        const Columna &c = columnas[i];
        if (ficha) {
            const QRect titular = c.titular.translated(0, Y);
            L.rellenar(titular, fondoTitulos);
            L.texto(titular, c.titulo, FCabecera, letraTitulos, Qt::AlignLeft);
        }
        const QRect caja = ficha ? c.valor.translated(0, Y) : QRect(c.izquierda, Y, c.ancho, Alto);
        if (c.imagen) {
            if (!F.imagenes.empty())
                L.imagen(ficha ? caja : QRect(c.izquierda, Y, c.ancho, kAltoDetalle), F.imagenes[i],
                         false);
            continue;
        }
        Qt::Alignment alineacion = (c.numerica && !ficha) ? Qt::AlignRight : Qt::AlignLeft;
        if (!F.instrucciones.isEmpty() &&
            GetValorLista(c.campo->FieldName(), F.instrucciones).contains(QLatin1String("JR")))
            alineacion = Qt::AlignRight;
        L.texto(caja, F.textos.at(qsizetype(i)), fuente, Qt::black, alineacion, q.TieneWordWrap);
    }
}

void TfGENELPRO::Impl::cabeceraGrupo(Lienzo &L, int Y, const Fila &F)
{
    // The group's hidden fields, caption and value, on white.
    L.rellenar(QRect(0, Y, anchoTitulo, kAltoCabeceraGrupo), Qt::white);
    qreal x = 0;
    const FuenteMedida &m = fuentes[FCabecera];
    for (qsizetype i = 0; i + 1 < F.cabeceraGrupo.size(); i += 2) {
        const QString &titulo = F.cabeceraGrupo.at(i);
        const QString &valor = F.cabeceraGrupo.at(i + 1);
        const int anchoTitulo_ = int(std::ceil(m.ancho(titulo))) + 2;
        L.texto(QRect(int(x), Y + 4, anchoTitulo_, 15), titulo, FCabecera, colorEtiquetaGrupo,
                Qt::AlignLeft);
        x += anchoTitulo_ + 4;
        const int anchoValor = int(std::ceil(m.ancho(valor))) + 2;
        L.texto(QRect(int(x), Y + 4, anchoValor, 15), valor, FCabecera, colorTextoGrupo,
                Qt::AlignLeft);
        x += anchoValor + 8;
    }
    if (q.ColumnasConTotales.isEmpty())
        L.linea(0, Y + 19, anchoTitulo);
}

int TfGENELPRO::Impl::altoSumas(const std::vector<double> &Sumas) const
{
    if (!q.TieneWordWrap)
        return kAltoDetalle;
    int lineas = 1;
    const FuenteMedida &m = fuentes[FTotal];
    for (size_t i = 0; i < columnas.size(); ++i) {
        if (!columnas[i].conTotal)
            continue;
        const QString t = textoTotal(columnas[i], Sumas[i]);
        lineas = std::max(lineas, int(Lienzo::partir(t, m, columnas[i].ancho - 2).size()));
    }
    return std::max(kAltoDetalle, int(std::ceil(lineas * m.lineas)) + 2);
}

void TfGENELPRO::Impl::sumas(Lienzo &L, int Y, int Arriba, int Alto, const QColor &Fondo,
                             const std::vector<double> &Sumas, bool LineaArriba, int TopLinea)
{
    L.rellenar(QRect(0, Y, anchoTitulo, Alto), Fondo);
    if (LineaArriba)
        L.linea(0, Y + TopLinea, anchoTitulo);
    for (size_t i = 0; i < columnas.size(); ++i) {
        const Columna &c = columnas[i];
        if (!c.conTotal)
            continue;
        L.texto(QRect(c.izquierda, Y + Arriba, c.ancho, Alto - Arriba), textoTotal(c, Sumas[i]),
                FTotal, Qt::black, Qt::AlignRight, q.TieneWordWrap);
    }
}

// Lays out the page that comes next and says whether another follows. The bands go down the
// page in the order of the run (group header, details, group footer, ..., summary) until the
// next one does not fit; a band taller than a whole page is cut rather than moved on forever.
bool TfGENELPRO::Impl::componerPagina(Lienzo &L)
{
    ++pagina;
    const int limite = tamanoPagina.height() - pixeles(kMargenSuperiorMm) -
                       pixeles(kMargenInferiorMm) - kAltoPiePagina;
    int y = cabeceraPagina(L);
    int bandas = 0;
    const auto cabe = [&](int Alto) { return bandas == 0 || y + Alto <= limite; };
    const bool separar = q.SepararPorPaginas;
    while (fase != Fase::Fin) {
        if (fase == Fase::CabeceraGrupo) {
            if (separar && bandas > 0)
                break;
            // A group header is not left alone at the foot of a page.
            const int siguienteAlto = q.ListarSoloTotales ? 0 : altoDetalle(fila);
            if (!cabe(kAltoCabeceraGrupo + siguienteAlto))
                break;
            cabeceraGrupo(L, y, fila);
            y += kAltoCabeceraGrupo;
            ++bandas;
            grupoAbierto = true;
            grupoActual = fila.grupo;
            fase = Fase::Detalle;
            continue;
        }
        if (fase == Fase::Detalle) {
            if (!hayFila) {
                fase = grupoAbierto ? Fase::PieGrupo : (conTotales ? Fase::Totales : Fase::Fin);
                continue;
            }
            if (conGrupos && fila.grupo != grupoActual) {
                fase = Fase::PieGrupo;
                continue;
            }
            if (!q.ListarSoloTotales) {
                if (ficha && separar && bandas > 0)
                    break;
                const int alto = altoDetalle(fila);
                if (!cabe(alto))
                    break;
                detalle(L, y, alto, fila);
                if (L.recogidaFilas())
                    L.recogidaFilas()->filas.push_back(fila.textos);
                y += alto;
                ++bandas;
            }
            for (size_t i = 0; i < columnas.size(); ++i) {
                sumaGrupo[i] += fila.valores[i];
                sumaTotal[i] += fila.valores[i];
            }
            hayFila = leerFila();
            continue;
        }
        if (fase == Fase::PieGrupo) {
            const int alto = std::max(kAltoPieGrupo, 2 + altoSumas(sumaGrupo));
            if (!cabe(alto))
                break;
            sumas(L, y, 2, alto, colorPieGrupo, sumaGrupo, !q.ColumnasConTotales.isEmpty(), 0);
            y += alto;
            ++bandas;
            std::fill(sumaGrupo.begin(), sumaGrupo.end(), 0.0);
            grupoAbierto = false;
            fase = hayFila ? Fase::CabeceraGrupo : (conTotales ? Fase::Totales : Fase::Fin);
            continue;
        }
        if (fase == Fase::Totales) {
            if (separar && bandas > 0)
                break;
            const int alto = std::max(kAltoTotales, 8 + altoSumas(sumaTotal));
            if (!cabe(alto))
                break;
            sumas(L, y, 8, alto, colorTotales, sumaTotal, true, 5);
            y += alto;
            ++bandas;
            fase = Fase::Fin;
        }
    }
    piePagina(L);
    return fase != Fase::Fin;
}

// Every page of a run, pages Desde to Hasta (0: all), each on the surface Hacer gives (told
// whether the page is to be drawn; the others are laid out and dropped). NuevaPagina is called
// between two pages drawn.
void TfGENELPRO::Impl::todasLasPaginas(const HacerLienzo &Hacer, int Desde, int Hasta,
                                       const std::function<void()> &NuevaPagina)
{
    iniciar();
    bool primera = true;
    while (fase != Fase::Fin) {
        if (Servicios().ListadoCancelado) {
            cancelado = true;
            break;
        }
        const int numero = pagina + 1;
        const bool dibujar = (Desde <= 0 || numero >= Desde) && (Hasta <= 0 || numero <= Hasta);
        if (dibujar && !primera && NuevaPagina)
            NuevaPagina();
        const std::unique_ptr<Lienzo> l = Hacer(dibujar);
        componerPagina(*l);
        if (dibujar)
            primera = false;
        if (Hasta > 0 && numero >= Hasta)
            break;
    }
    estado = Estado::Terminado;
}

// ---- The listing ----------------------------------------------------------------------------

TfGENELPRO::TfGENELPRO(plat::Component *Propietario)
    : plat::Component(Propietario)
    , d(std::make_unique<Impl>(*this))
{
    setObjectName(QStringLiteral("fGENELPRO"));
    d->informe.Informe = this;
    Servicios().ListadoCancelado = false;
    // The restrictions block: what the form that asked for the listing holds now.
    if (listado_informe::listarRestricciones()) {
        if (QWidget *formulario = FormularioLlamadaListado())
            d->textoFormulario = TextoRestriccionesFormulario(*formulario);
    }
}

TfGENELPRO::~TfGENELPRO() = default;

QString TfGENELPRO::TablaFilas() const
{
    if (d->filasPropias && DataSet == d->filasPropias.get())
        return d->tablaOrigen;
    const auto *tabla = dynamic_cast<const TOKTTable *>(DataSet);
    return tabla ? tabla->TableName() : QString();
}

void TfGENELPRO::TomarFilas()
{
    if (!DataSet || (d->filasPropias && DataSet == d->filasPropias.get()))
        return;
    plat::DataSet &origen = *DataSet;
    // A table is listed whole: all its rows in one window.
    if (auto *tabla = dynamic_cast<TOKTTable *>(&origen); tabla && !tabla->Mostrar100Percent) {
        tabla->Close();
        tabla->Mostrar100Percent = true;
        tabla->Open();
    } else if (!origen.Active()) {
        origen.Open();
    }
    // The statement is named as the restrictions block named it while the query was listed.
    const QString conSentencia = TextoRestriccionesListado(&origen, QString(), QString());
    const QString sinSentencia = TextoRestriccionesListado(nullptr, QString(), QString());
    auto filas = std::make_unique<FilasListado>(origen);
    d->sentenciaOrigen = conSentencia != sinSentencia ? conSentencia : QString();
    const auto *tabla = dynamic_cast<const TOKTTable *>(&origen);
    d->tablaOrigen = tabla ? tabla->TableName() : QString();
    d->filasPropias = std::move(filas);
    DataSet = d->filasPropias.get();
}

void TfGENELPRO::IniciarGeneracion(TAlmacenPaginas &Almacen)
{
    Almacen.Vaciar();
    Servicios().ListadoCancelado = false;
    d->almacen = &Almacen;
    d->estado = Impl::Estado::Parado;
    d->iniciar();
}

bool TfGENELPRO::GenerarPagina()
{
    if (d->estado != Impl::Estado::Generando || !d->almacen)
        return false;
    if (Servicios().ListadoCancelado) {
        d->cancelado = true;
        d->estado = Impl::Estado::Terminado;
        return false;
    }
    QPicture &dibujo = d->almacen->Anadir(d->tamanoPagina, QString());
    dibujo = QPicture(kFormatoDibujo);
    bool otra = false;
    {
        QPainter pintor(&dibujo);
        // The page's origin is the paper's corner: the band area starts at the margins.
        pintor.translate(pixeles(d->margenIzquierdo), pixeles(kMargenSuperiorMm));
        Lienzo l(&pintor, d->fuentes, nullptr);
        otra = d->componerPagina(l);
    }
    if (!otra)
        d->estado = Impl::Estado::Terminado;
    if (AlPaginaDisponible)
        AlPaginaDisponible(d->pagina);
    // Esc and the preview's buttons are served between pages.
    QCoreApplication::processEvents();
    return otra;
}

bool TfGENELPRO::Generando() const
{
    return d->estado == Impl::Estado::Generando;
}

bool TfGENELPRO::Cancelado() const
{
    return d->cancelado;
}

int TfGENELPRO::PaginasGeneradas() const
{
    return d->pagina;
}

int TfGENELPRO::Progreso() const
{
    if (d->estado == Impl::Estado::Terminado && !d->cancelado)
        return 100;
    if (d->filas <= 0)
        return 0;
    const int leidas = d->siguiente - (d->hayFila ? 1 : 0);
    return std::clamp(leidas * 100 / d->filas, 0, 100);
}

void TfGENELPRO::Generar(QPagedPaintDevice &Dispositivo, int Desde, int Hasta)
{
    d->preparar();
    // The paper of the listing, to its edges: the margins are the listing's own.
    if (auto *impresora = dynamic_cast<QPrinter *>(&Dispositivo))
        impresora->setFullPage(true);
    Dispositivo.setPageLayout(QPageLayout(QPageSize(d->papel), Orientacion, QMarginsF(0, 0, 0, 0),
                                          QPageLayout::Millimeter));
    QPainter pintor;
    if (!pintor.begin(&Dispositivo))
        throw plat::Error(QStringLiteral("No se puede imprimir el listado en el destino elegido."));
    const double escala = Dispositivo.logicalDpiX() / 96.0;
    const auto origen = [&] {
        pintor.resetTransform();
        pintor.scale(escala, escala);
        pintor.translate(pixeles(d->margenIzquierdo), pixeles(kMargenSuperiorMm));
    };
    origen();
    d->todasLasPaginas(
        [&](bool Dibujar) {
            return std::make_unique<Lienzo>(Dibujar ? &pintor : nullptr, d->fuentes, nullptr);
        },
        Desde, Hasta,
        [&] {
            Dispositivo.newPage();
            origen();
        });
    pintor.end();
}

void TfGENELPRO::GenerarPDF(const QString &Archivo, int Desde, int Hasta)
{
    plat::TPdfVectorialWriter pdf;
    d->todasLasPaginas(
        [&](bool Dibujar) {
            if (!Dibujar)
                return std::make_unique<Lienzo>(nullptr, d->fuentes, nullptr);
            pdf.BeginPage(d->tamanoPagina.width() * 25.4 / 96,
                          d->tamanoPagina.height() * 25.4 / 96);
            return std::make_unique<Lienzo>(pdf, d->origenPagina(), d->fuentes);
        },
        Desde, Hasta, nullptr);
    if (pdf.PageCount() == 0)
        pdf.BeginPage(d->tamanoPagina.width() * 25.4 / 96, d->tamanoPagina.height() * 25.4 / 96);
    pdf.SaveToFile(Archivo);
}

InformeQR &TfGENELPRO::Informe()
{
    d->informe.Titulo = Titulo;
    d->informe.DataSet = DataSet;
    d->informe.Ajustes.Orientacion = Orientacion;
    return d->informe;
}

void TfGENELPRO::Imprimir()
{
    if (ExisteModuloDatos())
        DatosInformes::ImprimirQR(Informe(), QString());
}

int TfGENELPRO::AnchoTitulo() const
{
    return d->anchoTitulo;
}

QList<plat::Field *> TfGENELPRO::CamposColumnas() const
{
    return d->campos;
}

QList<QRect> TfGENELPRO::PosicionesColumnas() const
{
    QList<QRect> posiciones;
    for (const Columna &c : d->columnas)
        posiciones.append(c.valor);
    return posiciones;
}

double TfGENELPRO::MargenIzquierdo() const
{
    return d->margenIzquierdo;
}

double TfGENELPRO::MargenDerecho() const
{
    return d->margenDerecho;
}

QString TfGENELPRO::TextoRestricciones() const
{
    return d->cabecera.MemoRestricciones;
}

// ---- Text, HTML and spreadsheet filters -----------------------------------------------------

namespace listado_informe {

// A page's texts as lines: texts whose tops are within a few pixels make one line, in order of
// their left edges.
std::vector<std::vector<TextoColocado>> lineasDe(std::vector<TextoColocado> Textos)
{
    std::stable_sort(Textos.begin(), Textos.end(), [](const auto &a, const auto &b) {
        return a.y < b.y || (a.y == b.y && a.x < b.x);
    });
    std::vector<std::vector<TextoColocado>> lineas;
    for (const TextoColocado &t : Textos) {
        if (lineas.empty() || t.y - lineas.back().front().y > 3)
            lineas.emplace_back();
        lineas.back().push_back(t);
    }
    for (auto &linea : lineas)
        std::stable_sort(linea.begin(), linea.end(),
                         [](const auto &a, const auto &b) { return a.x < b.x; });
    return lineas;
}

void escribir(const QString &Archivo, const QByteArray &Contenido)
{
    QSaveFile archivo(Archivo);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(Contenido) != Contenido.size() ||
        !archivo.commit())
        throw plat::Error(QStringLiteral("No se puede escribir el archivo ") + Archivo + u'.');
}

} // namespace listado_informe

void TfGENELPRO::ExportarFiltro(const QString &Archivo, const QString &Formato)
{
    const QString formato = Formato.toUpper();
    if (formato != QLatin1String("TXT") && formato != QLatin1String("HTM") &&
        formato != QLatin1String("XLS"))
        throw plat::Error(QStringLiteral("El formato de exportación ") + Formato +
                          QStringLiteral(" no está disponible."));
    Recogida recogida;
    d->todasLasPaginas(
        [&](bool) { return std::make_unique<Lienzo>(nullptr, d->fuentes, &recogida); }, 0, 0,
        nullptr);

    if (formato == QLatin1String("TXT")) {
        QString texto;
        for (const auto &pagina : recogida.paginas) {
            for (const auto &linea : lineasDe(pagina)) {
                QStringList partes;
                for (const TextoColocado &t : linea)
                    partes.append(t.texto);
                texto += partes.join(u'\t') + QStringLiteral("\r\n");
            }
            texto += QStringLiteral("\f\r\n");
        }
        escribir(Archivo, texto.toUtf8());
        return;
    }
    if (formato == QLatin1String("HTM")) {
        QString html =
            QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
            Titulo.toHtmlEscaped() + QStringLiteral("</title></head><body>\n");
        for (const auto &pagina : recogida.paginas) {
            html += QStringLiteral("<table border=\"1\" cellspacing=\"0\">\n");
            for (const auto &linea : lineasDe(pagina)) {
                html += QStringLiteral("<tr>");
                for (const TextoColocado &t : linea)
                    html +=
                        QStringLiteral("<td>") + t.texto.toHtmlEscaped() + QStringLiteral("</td>");
                html += QStringLiteral("</tr>\n");
            }
            html += QStringLiteral("</table>\n<hr>\n");
        }
        html += QStringLiteral("</body></html>\n");
        escribir(Archivo, html.toUtf8());
        return;
    }
    // The spreadsheet: the columns' captions, then each detail row's cells.
    TbcExcel libro;
    QString error;
    if (!libro.CrearDocumentoMasivo(Archivo, error))
        throw plat::Error(error);
    libro.IniciarDatosColumnas();
    for (size_t i = 0; i < d->columnas.size(); ++i)
        libro.AsignarAnchoColumnaMasivo(int(i) + 1, std::max(8, d->columnas[i].ancho / 7));
    libro.CerrarDatosColumnas();
    libro.IniciarDatosHoja();
    libro.IniciarFilaMasivo(1);
    for (size_t i = 0; i < d->columnas.size(); ++i)
        libro.AsignarValorCeldaStringMasivo(1, int(i) + 1, d->columnas[i].campo->FieldName());
    libro.CerrarFilaMasivo();
    int fila = 1;
    for (const QStringList &celdas : recogida.filas) {
        ++fila;
        libro.IniciarFilaMasivo(fila);
        for (size_t i = 0; i < d->columnas.size(); ++i) {
            const Columna &c = d->columnas[i];
            const QString &t = celdas.value(qsizetype(i));
            if (t.isEmpty())
                continue;
            const int col = int(i) + 1;
            if (c.numerica) {
                double v = 0;
                if (plat::regional::tryStrToFloat(QString(t).remove(u'.'), v))
                    libro.AsignarValorCeldaDecimalMasivo(fila, col, QString::number(v, 'g', 15));
                else
                    libro.AsignarValorCeldaStringMasivo(fila, col, t);
            } else if (c.hora) {
                libro.AsignarValorCeldaHoraMasivo(fila, col, t);
            } else {
                libro.AsignarValorCeldaStringMasivo(fila, col, t);
            }
        }
        libro.CerrarFilaMasivo();
    }
    libro.CerrarDatosHoja();
    if (!libro.CerrarDocumentoMasivo(error))
        throw plat::Error(error);
}
