/*
 * Draws a chart from two texts, one of parameters and one with a series per line, in a modal
 * window with buttons for the legend, the marks and printing. CargarGrafico drives the work once:
 * it parses the series into lists by kind, applies the parameters, then draws, placing axes only
 * when every series is in the chart. Each parsed series keeps pointers to the chart objects made
 * for it, and the axis and legend steps find their objects through these. Problems found on the
 * way are gathered and shown as one warning. VisualizarGrafico loads before showing, so a chart
 * with nothing to draw never opens a window.
 */
#include "visor_graficos.h"

#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "datamodule/herramientas_documentos.h"
#include "services/geneinic.h"
#include "services/teclas_estandar.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "forms/controls.h"

#include <QBarCategoryAxis>
#include <QBarLegendMarker>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>
#include <map>

namespace visor_graficos {

using Tipo = TfGENEGRAF::Tipo;

// The colours given in turn to values that have none of their own nor of their series; the
// last one stays once it is reached.
const char *const kColoresAutomaticos[] = {
    "Rojo",        "Azul",        "Amarillo",  "Verde",      "Fucsia",     "Rojo Oscuro",
    "Azul Marino", "Oliva",       "Esmeralda", "Purpura",    "Aguamarina", "Verde Claro",
    "Negro",       "Gris Oscuro", "Gris",      "Gris Claro", "Plateado",   "Blanco"};
// Taken from the array itself, so the stop in siguienteColorAutomatico stays right when a colour
// is added or removed.
constexpr int kNumColoresAutomaticos = int(std::size(kColoresAutomaticos));

// The kind of a series line's "Tipo", exactly as written; false for any other text.
bool tipoDeNombre(const QString &Nombre, Tipo &T)
{
    // Relies on the kinds being numbered from 0 without gaps, the same numbering that indexes
    // m_series. T is left untouched when no name matches.
    for (int i = 0; i < TfGENEGRAF::kTipos; ++i) {
        if (Nombre == TfGENEGRAF::NombreTipo(Tipo(i))) {
            T = Tipo(i);
            return true;
        }
    }
    return false;
}

// A text of items separated by ";" as lines, the way the viewer reads both its texts.
QStringList lineasDeItems(const QString &Texto)
{
    // "a;b" and "a", line break, "b" read the same. An empty text gives a list with one empty
    // item, not an empty list.
    QString t = Texto;
    t.replace(u';', u'\n');
    t.remove(u'\r');
    return t.split(u'\n');
}

// A measure of "Medidas": the integer, or the default when it is missing or not one.
int medida(const QString &Texto, int Defecto)
{
    // "12.5" or an empty text gives the default; a negative integer is accepted as it is.
    bool ok = false;
    const int valor = Texto.trimmed().toInt(&ok);
    return ok ? valor : Defecto;
}

// The marks' percentage of a pie slice, as the user's number format writes it.
QString porcentaje(double Valor, double Total)
{
    // A pie whose values are all 0 has a total of 0, and the test avoids dividing by it. A value
    // of 1 in a total of 3 gives 33.33.
    const double pct = Total == 0 ? 0 : Valor * 100 / Total;
    return plat::regional::formatFloat(QStringLiteral("##0.##"), pct) + QStringLiteral(" %");
}

// A point drawn as a triangle standing on its tip, in Color.
QImage trianguloInvertido(const QColor &Color, int Lado)
{
    QImage imagen(Lado, Lado, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the area around the triangle has to be cleared
    // before painting.
    imagen.fill(Qt::transparent);
    QPainter pintor(&imagen);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(Color.darker(150), 1));
    pintor.setBrush(Color);
    // The half-pixel inset keeps the one-pixel outline inside the image at the top and sides.
    pintor.drawPolygon(
        QPolygonF({QPointF(0.5, 0.5), QPointF(Lado - 0.5, 0.5), QPointF(Lado / 2.0, Lado - 0.5)}));
    return imagen;
}

// Whether all the values of a series have one colour.
bool unColor(const TfGENEGRAF::Serie &S)
{
    // With no values the loop body never runs, so first() is not called on an empty list and the
    // answer is true.
    for (const TfGENEGRAF::Punto &p : S.Puntos) {
        if (p.Color != S.Puntos.first().Color)
            return false;
    }
    return true;
}

// The colour a series' own line or legend mark is drawn in: its colour, else its first value's.
QColor colorSerie(const TfGENEGRAF::Serie &S)
{
    // A colour of 0 stands for "none given" here and in leerSerie. Black is the last resort for a
    // series without values, though leerSerie stores none of those.
    if (S.Color != 0)
        return AColorQt(S.Color);
    return S.Puntos.isEmpty() ? QColor(Qt::black) : AColorQt(S.Puntos.first().Color);
}

// The positions of the series of the given kinds, in order, each with the first label that
// one of their values gives it.
std::map<qint64, QString>
posiciones(const std::array<QList<TfGENEGRAF::Serie>, TfGENEGRAF::kTipos> &Series,
           std::initializer_list<Tipo> Tipos)
{
    // The map sorts by position, so categories come out in ascending order however the values were
    // written.
    std::map<qint64, QString> resultado;
    for (Tipo t : Tipos) {
        for (const TfGENEGRAF::Serie &s : Series[size_t(t)]) {
            for (const TfGENEGRAF::Punto &p : s.Puntos) {
                // The lookup creates the entry even when the value has no label, so each position
                // gets a category. The first non-empty label wins, which makes the order of Tipos
                // matter.
                QString &etiqueta = resultado[p.Posicion];
                if (etiqueta.isEmpty())
                    etiqueta = p.Etiqueta;
            }
        }
    }
    // A position that no value labelled shows its own number, so position 3 becomes "3".
    for (auto &[posicion, etiqueta] : resultado) {
        if (etiqueta.isEmpty())
            etiqueta = QString::number(posicion);
    }
    return resultado;
}

// The index of each position on a category axis.
std::map<qint64, int> indices(const std::map<qint64, QString> &Posiciones)
{
    // Closes the gaps between positions: 10, 20 and 40 become 0, 1 and 2. Bar sets and points
    // moved onto a category axis use these indices, not the positions.
    std::map<qint64, int> resultado;
    int i = 0;
    for (const auto &[posicion, etiqueta] : Posiciones)
        resultado[posicion] = i++;
    return resultado;
}

// Labels are added by ascending position, the order in which indices counts. The axis has no owner
// until the caller adds it to the chart.
QBarCategoryAxis *ejeCategorias(const std::map<qint64, QString> &Posiciones)
{
    auto *eje = new QBarCategoryAxis;
    QStringList etiquetas;
    for (const auto &[posicion, etiqueta] : Posiciones)
        etiquetas.append(etiqueta);
    eje->append(etiquetas);
    return eje;
}

} // namespace visor_graficos

using namespace visor_graficos;

// These names are the input format as well as text for warnings: tipoDeNombre compares against
// them, so changing one changes which series are accepted.
QString TfGENEGRAF::NombreTipo(Tipo T)
{
    switch (T) {
    case Tipo::Lineas:
        return QStringLiteral("Lineas");
    case Tipo::Tarta:
        return QStringLiteral("Tarta");
    case Tipo::Barras:
        return QStringLiteral("Barras");
    case Tipo::Puntos:
        return QStringLiteral("Puntos");
    case Tipo::BarrasH:
        return QStringLiteral("BarrasH");
    }
    return QString();
}

TfGENEGRAF::TfGENEGRAF(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEGRAF"));
    setObjectName(QStringLiteral("fGENEGRAF"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    QFont fuente(QStringLiteral("MS Sans Serif"));
    fuente.setPointSize(8);
    setFont(fuente);
    // Only a starting size; aplicarParametros replaces it with the one from the parameters.
    resize(343, 266);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    // The window takes the size the parameters ask for (200 x 100 by default), however small.
    capa->setSizeConstraint(QLayout::SetNoConstraint);

    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->setFixedHeight(kAltoPanelControl);
    auto *botones = new QHBoxLayout(PanelControl);
    botones->setContentsMargins(4, 4, 4, 4);
    botones->setSpacing(2);
    // Each call appends its button to the row at once, so the order of the calls is the order on
    // screen and the divider falls between the second and third buttons.
    const auto boton = [&](const char *Nombre, const QString &Texto, const QString &Pista) {
        auto *b = new plat::SpeedButton(this, PanelControl, QString::fromLatin1(Nombre));
        b->setText(Texto);
        b->setToolTip(Pista);
        b->setAutoRaise(true);
        b->setFixedSize(25, 25);
        botones->addWidget(b);
        return b;
    };
    pbEtiqueta_Leyenda =
        boton("pbEtiqueta_Leyenda", QStringLiteral("L"), QStringLiteral("Ver/No Ver Leyenda"));
    // The checked state of this button and the next is the only record of whether legend and marks
    // are on; the drawing and click code read it from here.
    pbEtiqueta_Leyenda->setCheckable(true);
    pbEtiqueta2_Marcas =
        boton("pbEtiqueta2_Marcas", QStringLiteral("M"), QStringLiteral("Ver/No Ver Marcas"));
    pbEtiqueta2_Marcas->setCheckable(true);
    auto *divisor = new QFrame(PanelControl);
    divisor->setObjectName(QStringLiteral("Divisor"));
    divisor->setFrameShape(QFrame::VLine);
    divisor->setFrameShadow(QFrame::Sunken);
    botones->addWidget(divisor);
    pbImprimir = boton("pbImprimir", QStringLiteral("I"), QStringLiteral("Imprimir el Gráfico"));
    botones->addStretch(1);
    pbEtiqueta_Leyenda->SetOnClick([this](QWidget &) { pbEtiqueta_LeyendaClick(); });
    pbEtiqueta2_Marcas->SetOnClick([this](QWidget &) { pbEtiqueta2_MarcasClick(); });
    pbImprimir->SetOnClick([this](QWidget &) { pbImprimirClick(); });

    Chart1 = new QChartView(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setFrameShape(QFrame::NoFrame);
    // A QChartView built without a chart creates and owns one, so the chart lives as long as the
    // view.
    QChart *grafico = Chart1->chart();
    grafico->setBackgroundRoundness(0);
    grafico->layout()->setContentsMargins(0, 0, 0, 0);
    // Numbers on the axes and marks in the user's format (decimal comma).
    grafico->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    grafico->setLocalizeNumbers(true);
    // The plot's own background (the back wall) is transparent: the chart's shows through.
    grafico->setPlotAreaBackgroundVisible(false);
    grafico->legend()->setVisible(false);
    grafico->legend()->setAlignment(Qt::AlignRight);
    // The title is an item of its own, a child of the chart, not QChart's title. The chart's
    // layout therefore ignores it, and aplicarParametros has to position it and make room for it.
    m_titulo = new QGraphicsSimpleTextItem(grafico);
    m_titulo->setVisible(false);

    PanelStatusBar = new plat::Panel(this, this, QStringLiteral("PanelStatusBar"));
    PanelStatusBar->setFixedHeight(kAltoPanelStatusBar);

    capa->addWidget(PanelControl);
    capa->addWidget(Chart1, 1);
    capa->addWidget(PanelStatusBar);

    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };

    LoadedAll();
    // The shared services may be absent; the window then keeps the plain look set above.
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
        servicios->ConfigurarForm(*this);
        servicios->ConfigurarAspecto(*this);
    }
}

TfGENEGRAF::~TfGENEGRAF() = default;

QChart *TfGENEGRAF::Grafico() const
{
    return Chart1->chart();
}

QString TfGENEGRAF::TituloGrafico() const
{
    // Empty until the parameters have been applied, since the item starts hidden and is shown only
    // with a non-empty title.
    return m_titulo->isVisible() ? m_titulo->text() : QString();
}

int TfGENEGRAF::MostrarModal()
{
    return plat::presenter().execModal(*this);
}

// The position in the list carries over from one series to the next, so two series without colours
// do not both start at "Rojo". At index 17, the last of 18, it stops advancing.
ValorColor TfGENEGRAF::siguienteColorAutomatico()
{
    const ValorColor color =
        ColorDeNombre(QString::fromUtf8(kColoresAutomaticos[m_colorAutomatico]));
    if (m_colorAutomatico < kNumColoresAutomaticos - 1)
        ++m_colorAutomatico;
    return color;
}

bool TfGENEGRAF::CargarGrafico()
{
    // Both VisualizarGrafico and FormShow call this. The second call only returns the stored
    // result, so the series are not added twice, and changing the texts after the first load has
    // no effect.
    if (m_cargado)
        return m_dibujable;
    // Set before any work, so a call arriving while the load or its warning is still running does
    // not start a second load.
    m_cargado = true;
    m_colorAutomatico = 0;
    ListaDatos = lineasDeItems(ParametrosGrafico);
    ListaDatosGrafico.clear();
    QString datos = DatosGrafico;
    datos.remove(u'\r');
    int numero = 0;
    for (const QString &linea : datos.split(u'\n')) {
        // Blank lines are not counted, so the series number in a warning can be lower than the
        // line number in the text.
        if (linea.trimmed().isEmpty())
            continue;
        ListaDatosGrafico.append(linea);
        leerSerie(++numero, linea);
    }
    for (int t = 0; t < kTipos; ++t) {
        if (m_descartadas[size_t(t)] > 0) {
            m_avisos.append(QStringLiteral("El gráfico admite como máximo %1 series de cada tipo: "
                                           "no se dibujan %2 series de tipo %3.")
                                .arg(kMaxSeriesPorTipo)
                                .arg(m_descartadas[size_t(t)])
                                .arg(NombreTipo(Tipo(t))));
        }
    }
    // leerSerie stores only series with at least one value, so a non-empty list is enough to know
    // there is something to draw.
    for (const QList<Serie> &series : m_series) {
        if (!series.isEmpty())
            m_dibujable = true;
    }
    if (!m_dibujable) {
        // Put first, so the message opens with the result and the reasons for each series follow.
        m_avisos.prepend(QStringLiteral(
            "No se puede mostrar el gráfico: no hay ninguna serie con valores que dibujar."));
    }

    // Must come before drawing, because the marks and legend steps at the end of dibujarSeries
    // read the buttons that this sets. It also runs when there is nothing to draw.
    aplicarParametros();
    if (m_dibujable)
        dibujarSeries();
    if (!m_avisos.isEmpty())
        MensajeAviso(m_avisos.join(u'\n'));
    return m_dibujable;
}

bool TfGENEGRAF::leerSerie(int Numero, const QString &Linea)
{
    const QStringList items = lineasDeItems(Linea);
    const QString nombreTipo = GetValorLista(QStringLiteral("Tipo"), items);
    Serie serie;
    if (!tipoDeNombre(nombreTipo, serie.Clase)) {
        m_avisos.append(QStringLiteral("La serie %1 del gráfico es de un tipo desconocido (\"%2\") "
                                       "y no se dibuja. Los tipos son Lineas, Tarta, Barras, "
                                       "Puntos y BarrasH.")
                            .arg(Numero)
                            .arg(nombreTipo));
        return false;
    }
    // A reference, so the append at the end stores the series directly in the list of its kind.
    QList<Serie> &delTipo = m_series[size_t(serie.Clase)];
    // The series of one kind are kept in a fixed number of places: the rest are dropped.
    if (delTipo.size() >= kMaxSeriesPorTipo) {
        // Counted here and reported once per kind by CargarGrafico. A dropped series is not parsed
        // further, so it uses up no automatic colours.
        ++m_descartadas[size_t(serie.Clase)];
        return false;
    }
    serie.Titulo = GetValorLista(QStringLiteral("Titulo"), items);
    serie.Color = ColorDeNombre(GetValorLista(QStringLiteral("Color"), items));
    serie.IncluirEnLeyenda = GetValorLista(QStringLiteral("IncluirEnLeyenda"), items) == u"SI";
    serie.TrianguloInvertido =
        serie.Clase == Tipo::Puntos &&
        GetValorLista(QStringLiteral("Estilo"), items) == u"Triangulo Invertido";

    // Values are separated by "/" and their parts by ":", as position, value, label and colour:
    // "1:5:Ene:Azul" is 5 at position 1, labelled "Ene". An empty element ends the list, so
    // "1:5//2:7" yields only the first value.
    for (const QString &valor : GetValorLista(QStringLiteral("Valores"), items).split(u'/')) {
        if (valor.isEmpty())
            break;
        // value() returns an empty text for a missing part, so "1:5" is valid and simply has no
        // label or colour.
        const QStringList partes = valor.split(u':');
        Punto punto;
        // A value whose position or number does not parse is skipped silently, before it can take
        // an automatic colour; the series is rejected only if none remain.
        if (!plat::regional::tryStrToInt(partes.value(0), punto.Posicion) ||
            !plat::regional::tryStrToFloat(partes.value(1), punto.Valor)) {
            continue;
        }
        punto.Etiqueta = partes.value(2);
        const QString color = partes.value(3);
        // The value's own colour goes first, then the series', then an automatic one. A series
        // with no colours therefore usually gets several, which makes unColor false and changes
        // how lines and bars are drawn.
        if (!color.isEmpty())
            punto.Color = ColorDeNombre(color);
        else if (serie.Color != 0)
            punto.Color = serie.Color;
        else
            punto.Color = siguienteColorAutomatico();
        serie.Puntos.append(punto);
    }
    if (serie.Puntos.isEmpty()) {
        m_avisos.append(QStringLiteral("La serie %1 del gráfico (\"%2\") no tiene ningún valor "
                                       "numérico y no se dibuja.")
                            .arg(Numero)
                            .arg(serie.Titulo));
        return false;
    }
    delTipo.append(serie);
    return true;
}

void TfGENEGRAF::aplicarParametros()
{
    QChart *grafico = Grafico();
    const QString titulo = GetValorLista(QStringLiteral("Titulo"), ListaDatos);
    setWindowTitle(titulo);
    m_titulo->setText(titulo);
    m_titulo->setVisible(!titulo.isEmpty());
    QFont fuenteTitulo = font();
    fuenteTitulo.setBold(true);
    m_titulo->setFont(fuenteTitulo);
    m_titulo->setPos(ScaleValue(8), ScaleValue(4));
    // Room above the plot for the title.
    QMargins margenes = grafico->margins();
    // Adds to the current margin, so a second call would push the plot down again; the single load
    // in CargarGrafico prevents that.
    if (!titulo.isEmpty())
        margenes.setTop(margenes.top() + QFontMetrics(fuenteTitulo).height());
    grafico->setMargins(margenes);

    // Only this exact word selects the plain window colour; any other text, or none, gives the
    // gradient.
    if (GetValorLista(QStringLiteral("ColorFondo"), ListaDatos) == u"Ninguno") {
        grafico->setBackgroundBrush(palette().window());
    } else {
        QLinearGradient degradado(0, 0, 0, 1);
        // In object mode coordinates run from 0 to 1 over the painted area, so the gradient spans
        // the full height at any window size.
        degradado.setCoordinateMode(QGradient::ObjectMode);
        degradado.setColorAt(0, QColor(0, 128, 255));
        degradado.setColorAt(1, QColor(255, 255, 128));
        grafico->setBackgroundBrush(degradado);
    }
    // Vista3D is read by no one: the charts are always drawn flat.

    pbEtiqueta2_Marcas->setChecked(GetValorLista(QStringLiteral("Marcas"), ListaDatos) == u"SI");
    pbEtiqueta_Leyenda->setChecked(GetValorLista(QStringLiteral("Leyenda"), ListaDatos) == u"SI");
    grafico->legend()->setVisible(pbEtiqueta_Leyenda->isChecked());

    const QString medidas = GetValorLista(QStringLiteral("Medidas"), ListaDatos);
    // "800x600" splits at index 3 into 800 and 600. "800" alone sets the width and leaves the
    // height at its default, and "x600" does the reverse.
    const int x = medidas.indexOf(u'x', 0, Qt::CaseInsensitive);
    const int ancho = medida(x < 0 ? medidas : medidas.left(x), kAnchoDefecto);
    const int alto = medida(x < 0 ? QString() : medidas.mid(x + 1), kAltoDefecto);
    resize(ScaleValue(ancho), ScaleValue(alto));

    // The panels show unless the text says "NO", while marks and legend stay off unless it says
    // "SI".
    PanelControl->setVisible(GetValorLista(QStringLiteral("PanelControl"), ListaDatos) != u"NO");
    PanelStatusBar->setVisible(GetValorLista(QStringLiteral("StatusBar"), ListaDatos) != u"NO");
}

void TfGENEGRAF::dibujarSeries()
{
    QChart *grafico = Grafico();
    // Points are added at their raw positions; colocarEjes moves them later if the chart has
    // category axes.
    for (Serie &s : m_series[size_t(Tipo::Lineas)]) {
        auto *linea = new QLineSeries;
        linea->setName(s.Titulo);
        linea->setPen(QPen(colorSerie(s), 2));
        for (const Punto &p : s.Puntos)
            linea->append(double(p.Posicion), p.Valor);
        // Values coloured one by one show their colour on their point.
        if (!unColor(s)) {
            linea->setPointsVisible(true);
            for (int i = 0; i < s.Puntos.size(); ++i) {
                linea->setPointConfiguration(i, QXYSeries::PointConfiguration::Color,
                                             AColorQt(s.Puntos[i].Color));
            }
        }
        grafico->addSeries(linea);
        // Kept for colocarEjes and aplicarLeyenda. The chart owns the object from addSeries on, so
        // this pointer must not be deleted.
        s.Grafica = linea;
    }
    for (Serie &s : m_series[size_t(Tipo::Puntos)]) {
        auto *puntos = new QScatterSeries;
        puntos->setName(s.Titulo);
        puntos->setMarkerSize(ScaleValue(9));
        puntos->setColor(colorSerie(s));
        puntos->setBorderColor(colorSerie(s).darker(150));
        for (const Punto &p : s.Puntos)
            puntos->append(double(p.Posicion), p.Valor);
        if (s.TrianguloInvertido) {
            // A drawn marker takes the series' colour for every point.
            puntos->setLightMarker(trianguloInvertido(colorSerie(s), ScaleValue(9)));
        } else {
            for (int i = 0; i < s.Puntos.size(); ++i) {
                puntos->setPointConfiguration(i, QXYSeries::PointConfiguration::Color,
                                              AColorQt(s.Puntos[i].Color));
            }
        }
        grafico->addSeries(puntos);
        s.Grafica = puntos;
    }
    dibujarBarras(Tipo::Barras);
    dibujarBarras(Tipo::BarrasH);
    QList<Serie> &tartas = m_series[size_t(Tipo::Tarta)];
    for (int i = 0; i < tartas.size(); ++i) {
        Serie &s = tartas[i];
        auto *tarta = new QPieSeries;
        tarta->setName(s.Titulo);
        // Slices use absolute values, so a negative one still takes its share: 30 and -10 total 40
        // and show as 75 % and 25 %.
        double total = 0;
        for (const Punto &p : s.Puntos)
            total += qAbs(p.Valor);
        for (const Punto &p : s.Puntos) {
            QPieSlice *porcion =
                tarta->append((p.Etiqueta.isEmpty() ? QString() : p.Etiqueta + u' ') +
                                  porcentaje(qAbs(p.Valor), total),
                              qAbs(p.Valor));
            porcion->setColor(AColorQt(p.Color));
        }
        // Several pies share the plot's width.
        const double n = double(tartas.size());
        // Two pies are centred at 0.25 and 0.75 with size 0.45; a single one is centred at 0.5
        // with size 0.7.
        tarta->setHorizontalPosition((i + 0.5) / n);
        tarta->setPieSize(qMin(0.7, 0.9 / n));
        grafico->addSeries(tarta);
        s.Grafica = tarta;
    }
    // All series have to be in the chart by now: axes can only be attached to series the chart
    // holds, and marks and legend go through what it contains.
    colocarEjes();
    aplicarMarcas();
    aplicarLeyenda();
}

// All series of one orientation share a single chart series, which is what lets Qt set their bars
// beside or on top of each other.
void TfGENEGRAF::dibujarBarras(Tipo T)
{
    QList<Serie> &series = m_series[size_t(T)];
    if (series.isEmpty())
        return;
    const bool horizontal = T == Tipo::BarrasH;
    // Lines and points sit on the vertical bars' categories, so their positions count too.
    const std::map<qint64, int> indice =
        indices(horizontal ? posiciones(m_series, {Tipo::BarrasH})
                           : posiciones(m_series, {Tipo::Barras, Tipo::Lineas, Tipo::Puntos}));
    const qsizetype categorias = qsizetype(indice.size());
    // A bar set is drawn here in one colour, so a series with several colours needs several sets.
    // Stacking puts them in one column instead of leaving gaps between them. One such series is
    // enough to stack all series of this orientation.
    bool apiladas = false;
    for (const Serie &s : series)
        apiladas = apiladas || !unColor(s);

    QAbstractBarSeries *barras = nullptr;
    if (apiladas) {
        barras = horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalStackedBarSeries)
                            : new QStackedBarSeries;
    } else {
        barras = horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                            : new QBarSeries;
    }
    for (Serie &s : series) {
        // One bar set per colour of the series, its values at their positions' categories.
        std::map<ValorColor, QList<qreal>> porColor;
        // The map orders by colour value; this list keeps the order in which the colours first
        // appear.
        QList<ValorColor> orden;
        for (const Punto &p : s.Puntos) {
            // Each set needs an entry for each category, so it starts filled with zeros. With
            // positions 1, 2 and 3, red values 5 at 1 and 7 at 3 become 5, 0, 7.
            auto [it, nuevo] = porColor.try_emplace(p.Color, QList<qreal>(categorias, 0.0));
            if (nuevo)
                orden.append(p.Color);
            // Values of the same colour at the same position add up. The lookup cannot fail,
            // because the index was built from these same series.
            it->second[indice.at(p.Posicion)] += p.Valor;
        }
        for (ValorColor color : orden) {
            auto *conjunto = new QBarSet(s.Titulo);
            conjunto->append(porColor[color]);
            conjunto->setColor(AColorQt(color));
            conjunto->setBorderColor(AColorQt(color).darker(150));
            barras->append(conjunto);
            // Remembered so that aplicarLeyenda can tell which legend entries of the shared chart
            // series belong to this one.
            s.Conjuntos.append(conjunto);
        }
        s.Grafica = barras;
    }
    Grafico()->addSeries(barras);
}

void TfGENEGRAF::colocarEjes()
{
    QChart *grafico = Grafico();
    const auto hay = [this](Tipo T) { return !m_series[size_t(T)].isEmpty(); };
    const bool verticales = hay(Tipo::Barras);
    const bool horizontales = hay(Tipo::BarrasH);
    const bool xy = hay(Tipo::Lineas) || hay(Tipo::Puntos);
    if (!verticales && !horizontales && !xy)
        return; // pies only: no axes

    // The bottom axis shows the vertical bars' labels; the left one the horizontal bars'.
    if (verticales)
        m_ejeX = ejeCategorias(posiciones(m_series, {Tipo::Barras, Tipo::Lineas, Tipo::Puntos}));
    else
        m_ejeX = new QValueAxis;
    if (horizontales)
        m_ejeY = ejeCategorias(posiciones(m_series, {Tipo::BarrasH}));
    else
        m_ejeY = new QValueAxis;
    // The chart takes ownership of the axes, and an axis must be in the chart before a series can
    // be attached to it.
    grafico->addAxis(m_ejeX, Qt::AlignBottom);
    grafico->addAxis(m_ejeY, Qt::AlignLeft);

    // A value axis for bars whose other side is taken by the categories of the other
    // orientation.
    QValueAxis *valoresVerticales = nullptr;
    QValueAxis *valoresHorizontales = nullptr;
    // With both orientations, bottom and left both hold categories, so the vertical bars' values
    // go on the right and the horizontal bars' on top.
    if (verticales && horizontales) {
        valoresVerticales = new QValueAxis;
        grafico->addAxis(valoresVerticales, Qt::AlignRight);
        valoresHorizontales = new QValueAxis;
        grafico->addAxis(valoresHorizontales, Qt::AlignTop);
    }
    // Built from the same kinds as in dibujarBarras, so a point and a bar at one position land on
    // the same category.
    const std::map<qint64, int> indiceX =
        verticales ? indices(posiciones(m_series, {Tipo::Barras, Tipo::Lineas, Tipo::Puntos}))
                   : std::map<qint64, int>();
    for (Tipo t : {Tipo::Lineas, Tipo::Puntos}) {
        for (const Serie &s : m_series[size_t(t)]) {
            // Safe for both kinds, since line and scatter series derive from QXYSeries.
            auto *serie = static_cast<QXYSeries *>(s.Grafica);
            // On categories a point stands on its position's category.
            if (verticales) {
                for (int i = 0; i < s.Puntos.size(); ++i)
                    serie->replace(i, indiceX.at(s.Puntos[i].Posicion), s.Puntos[i].Valor);
            }
            serie->attachAxis(m_ejeX);
            serie->attachAxis(m_ejeY);
        }
    }
    if (verticales) {
        // The first series is enough, because all series of the kind point to the same chart
        // object.
        QAbstractSeries *barras = m_series[size_t(Tipo::Barras)].first().Grafica;
        barras->attachAxis(m_ejeX);
        barras->attachAxis(valoresVerticales ? valoresVerticales : m_ejeY);
    }
    if (horizontales) {
        QAbstractSeries *barras = m_series[size_t(Tipo::BarrasH)].first().Grafica;
        barras->attachAxis(m_ejeY);
        barras->attachAxis(valoresHorizontales ? valoresHorizontales : m_ejeX);
    }
    // Value axes take the range of what they show, with zero in it for bars.
    for (QAbstractAxis *eje : grafico->axes()) {
        auto *valores = qobject_cast<QValueAxis *>(eje);
        if (!valores)
            continue;
        double minimo = 0, maximo = 0;
        bool primero = true;
        bool puntos = false;
        const bool esX = eje->orientation() == Qt::Horizontal;
        for (QAbstractSeries *serie : grafico->series()) {
            if (!serie->attachedAxes().contains(eje))
                continue;
            if (auto *xySerie = qobject_cast<QXYSeries *>(serie)) {
                puntos = true;
                for (const QPointF &p : xySerie->points()) {
                    const double v = esX ? p.x() : p.y();
                    // The first point sets both ends, so a range made only of points need not
                    // contain zero: 50 and 60 give 50 to 60.
                    minimo = primero ? v : qMin(minimo, v);
                    maximo = primero ? v : qMax(maximo, v);
                    primero = false;
                }
            } else if (auto *barras = qobject_cast<QAbstractBarSeries *>(serie)) {
                // Stacked bars reach the sum of their category, so sets 5, 0 and 3, 4 give sums 8
                // and 4 and the range has to reach 8. Side by side, each value counts alone and 5
                // is enough.
                const bool apiladas = qobject_cast<QStackedBarSeries *>(barras) ||
                                      qobject_cast<QHorizontalStackedBarSeries *>(barras);
                QList<qreal> sumas;
                for (QBarSet *conjunto : barras->barSets()) {
                    for (int i = 0; i < conjunto->count(); ++i) {
                        if (apiladas) {
                            if (sumas.size() <= i)
                                sumas.resize(i + 1, 0.0);
                            sumas[i] += conjunto->at(i);
                        } else {
                            sumas.append(conjunto->at(i));
                        }
                    }
                }
                for (qreal v : sumas) {
                    minimo = primero ? qMin(0.0, v) : qMin(minimo, v);
                    maximo = primero ? qMax(0.0, v) : qMax(maximo, v);
                    primero = false;
                }
            }
        }
        // Nothing with values is attached to this axis, so its default range stays.
        if (primero)
            continue;
        // A range of zero width cannot be drawn; a single value of 5 becomes 4 to 6.
        if (minimo == maximo) {
            minimo -= 1;
            maximo += 1;
        }
        if (puntos && esX && !verticales) {
            // Positions are whole numbers: half a step of room on each side, a label each.
            valores->setRange(minimo - 0.5, maximo + 0.5);
            valores->setTickType(QValueAxis::TicksDynamic);
            valores->setTickAnchor(0);
            // Keeps the labels to about ten: positions 1 to 25 give 24 / 10 = 2.4, rounded up to a
            // step of 3, while 1 to 8 keep a step of 1.
            valores->setTickInterval(qMax(1.0, std::ceil((maximo - minimo) / 10)));
            valores->setLabelFormat(QStringLiteral("%.0f"));
            // Skips the rounding below, which would replace the half-step margins just set.
            continue;
        }
        // Room for the points and marks at the ends.
        if (puntos) {
            const double margen = (maximo - minimo) * 0.05;
            minimo -= margen;
            maximo += margen;
        }
        valores->setRange(minimo, maximo);
        // Runs last, because it widens the final range to round numbers and sets the tick count to
        // suit.
        valores->applyNiceNumbers();
    }
}

void TfGENEGRAF::aplicarLeyenda()
{
    QLegend *leyenda = Grafico()->legend();
    leyenda->setVisible(pbEtiqueta_Leyenda->isChecked());
    // The legend lists the series: one entry each, under its title, for those that ask for it.
    for (const QList<Serie> &series : m_series) {
        for (const Serie &s : series) {
            // For bars this returns the entries of all series sharing the chart object, hence the
            // check against Conjuntos. A pie has one entry per slice.
            const QList<QLegendMarker *> marcas = leyenda->markers(s.Grafica);
            bool primera = true;
            for (QLegendMarker *marca : marcas) {
                auto *barra = qobject_cast<QBarLegendMarker *>(marca);
                if (barra && !s.Conjuntos.contains(barra->barset()))
                    continue;
                // Only the first entry can be seen, so a series split into three colours still
                // appears once, under its title. The others are hidden, and all of them if the
                // series asked to be left out.
                marca->setVisible(primera && s.IncluirEnLeyenda);
                if (primera) {
                    marca->setLabel(s.Titulo);
                    marca->setBrush(colorSerie(s));
                }
                primera = false;
            }
        }
    }
}

void TfGENEGRAF::aplicarMarcas()
{
    // Runs after drawing and on each click of the marks button, setting fonts and colours again
    // each time.
    const bool visibles = pbEtiqueta2_Marcas->isChecked();
    QFont fuente = font();
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        fuente = servicios->FuenteAplicacion;
    // A font sized in pixels reports -1 points and is left unscaled. The scaling works on a local
    // copy, so repeated clicks do not enlarge the text.
    if (fuente.pointSize() > 0)
        fuente.setPointSize(ScaleValue(fuente.pointSize()));
    fuente.setBold(false);
    fuente.setItalic(false);
    const QColor texto = palette().color(QPalette::WindowText);
    for (QAbstractSeries *serie : Grafico()->series()) {
        if (auto *xy = qobject_cast<QXYSeries *>(serie)) {
            xy->setPointLabelsFormat(QStringLiteral("@yPoint"));
            xy->setPointLabelsFont(fuente);
            xy->setPointLabelsColor(texto);
            // Without this, labels of points near the border would be cut off at the plot's edge.
            xy->setPointLabelsClipping(false);
            xy->setPointLabelsVisible(visibles);
        } else if (auto *barras = qobject_cast<QAbstractBarSeries *>(serie)) {
            barras->setLabelsFormat(QStringLiteral("@value"));
            barras->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
            for (QBarSet *conjunto : barras->barSets()) {
                conjunto->setLabelFont(fuente);
                conjunto->setLabelColor(texto);
            }
            barras->setLabelsVisible(visibles);
        } else if (auto *tarta = qobject_cast<QPieSeries *>(serie)) {
            // The text with the percentage was fixed when the slice was created; only its look and
            // visibility change here.
            for (QPieSlice *porcion : tarta->slices()) {
                porcion->setLabelFont(fuente);
                porcion->setLabelColor(texto);
                porcion->setLabelVisible(visibles);
            }
        }
    }
}

// Also covers a window shown without a prior CargarGrafico call. The translation runs on every
// show, the load only once.
void TfGENEGRAF::FormShow()
{
    CargarGrafico();
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->SetInternacionalizacion(*this, QString());
}

void TfGENEGRAF::FormActivate()
{
    update();
}

void TfGENEGRAF::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->FormKeyDownStandard(this, Key, Shift, QString(), QString());
}

void TfGENEGRAF::FormKeyPress(QChar &Key)
{
    // Enter moves to the next control while the framework's switch says so.
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->FormKeyPressStandard(this, Key);
}

void TfGENEGRAF::pbEtiqueta_LeyendaClick()
{
    // The entries were set up by aplicarLeyenda, so showing or hiding the whole legend is enough.
    Grafico()->legend()->setVisible(pbEtiqueta_Leyenda->isChecked());
}

void TfGENEGRAF::pbEtiqueta2_MarcasClick()
{
    aplicarMarcas();
}

void TfGENEGRAF::pbImprimirClick()
{
    // A shared printer held by reference, so the choices made in the dialog are written to it
    // directly.
    QPrinter &impresora = ImpresoraModulo();
    QPrintDialog dialogo(&impresora);
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return;
    QPainter pintor;
    if (!pintor.begin(&impresora)) {
        MensajeAviso(QStringLiteral("No se puede imprimir el gráfico: la impresora no "
                                    "responde."));
        return;
    }
    // The whole printable page less 5 on every side.
    const QRect pagina = pintor.viewport();
    const QRectF destino =
        QRectF(0, 0, pagina.width() - 1, pagina.height() - 1).adjusted(5, 5, -5, -5);
    // The chart is laid out anew in the page's proportions, at the screen's resolution, and
    // drawn scaled to the page, so that its texts keep their size relative to the page.
    QChart *grafico = Grafico();
    // The chart on screen is the one printed, so its size is kept here to be restored after
    // rendering.
    const QSizeF tamanoPantalla = grafico->size();
    // Converts printer pixels to layout units: at twice kDPIReferencia the factor is 0.5, and a
    // target 4000 pixels wide is laid out 2000 wide, then drawn at double size.
    const double escala = double(kDPIReferencia) / impresora.resolution();
    const QSizeF tamanoPagina(destino.width() * escala, destino.height() * escala);
    grafico->resize(tamanoPagina);
    // Source and target already have the same proportions, so ignoring the aspect ratio distorts
    // nothing and avoids bands from rounding.
    Chart1->scene()->render(&pintor, destino, QRectF(grafico->pos(), tamanoPagina),
                            Qt::IgnoreAspectRatio);
    // Restored before the job is closed, so the window's chart is right again even if the printer
    // fails at the end.
    grafico->resize(tamanoPantalla);
    if (!pintor.end())
        MensajeAviso(QStringLiteral("No se pudo terminar la impresión del gráfico."));
}

void TfGENEGRAF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Goes through plat::guarded because Qt does not support exceptions leaving an event handler.
    plat::guarded([this] { FormShow(); });
}

bool TfGENEGRAF::event(QEvent *event)
{
    // The base class handles the event first, and its answer is the one returned; the activation
    // step does not alter it.
    const bool resultado = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        plat::guarded([this] { FormActivate(); });
    return resultado;
}

void VisualizarGrafico(const QString &Parametros, const QString &Datos)
{
    // The window lives on the stack and is gone on return. Both texts must be set before
    // CargarGrafico, which reads them only once.
    TfGENEGRAF grafico;
    grafico.ParametrosGrafico = Parametros;
    grafico.DatosGrafico = Datos;
    if (grafico.CargarGrafico())
        grafico.MostrarModal();
}

void InstalarVisorGraficos()
{
    // Until this has run, calls made through HerramientasDocumentos do not reach this viewer. The
    // function captures nothing, so it depends on no object's lifetime.
    HerramientasDocumentos().VisualizarGrafico = [](const QString &Parametros,
                                                    const QString &Datos) {
        VisualizarGrafico(Parametros, Datos);
    };
}
