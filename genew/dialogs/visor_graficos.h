#pragma once

#include "base/component.h"
#include "common/colores_fuentes.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <array>

class QAbstractAxis;
class QAbstractSeries;
class QBarSet;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
namespace plat {
class Panel;
class SpeedButton;
} // namespace plat

// The chart viewer "fGENEGRAF": draws a chart from two texts and offers buttons to show or hide
// the legend and the value marks and to print the chart on a whole page.
//
// ParametrosGrafico holds "key=value" items separated by ";" or line breaks: Titulo (caption
// and title), ColorFondo ("Ninguno": no gradient), Vista3D (ignored: charts are always flat),
// Marcas and Leyenda ("SI": start shown), Medidas ("WxH" at 96 DPI, 200 x 100 by default),
// PanelControl and StatusBar ("NO": hidden).
//
// DatosGrafico holds one line per series, each of "key=value" items separated by ";": Tipo
// (Lineas, Tarta, Barras, Puntos, BarrasH), Color (a Spanish colour name), Titulo,
// IncluirEnLeyenda ("SI"), Estilo ("Triangulo Invertido" for points) and Valores: values
// separated by "/" up to the first empty one, each "position:value:label:colour" (position an
// integer, value a number in the user's format). A value whose numbers cannot be read is skipped.
//
// At most kMaxSeriesPorTipo series of each kind are drawn: the rest are dropped and the user is
// told, as for a series of an unknown kind or one without a single number. A chart with nothing
// to draw is not opened.
//
// How the kinds are drawn: lines and points on value axes (the position is x); vertical bars
// make the bottom axis a category axis over the positions, labelled with the points' labels, and
// lines and points then sit on those categories; horizontal bars do the same on the left axis.
// The bars of one orientation stand side by side when each series has one colour, and are
// stacked (one bar set per colour) when a series colours its values one by one. Pies share the
// width of the plot.
class TfGENEGRAF : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEGRAF(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEGRAF() override;

    static constexpr int kMaxSeriesPorTipo = 10;
    static constexpr int kAnchoDefecto = 200;
    static constexpr int kAltoDefecto = 100;
    static constexpr int kAltoPanelControl = 33;
    static constexpr int kAltoPanelStatusBar = 19;

    enum class Tipo { Lineas, Tarta, Barras, Puntos, BarrasH };
    static constexpr int kTipos = 5;
    // The kind's name as the texts write it.
    static QString NombreTipo(Tipo T);

    struct Punto
    {
        qint64 Posicion = 0;
        double Valor = 0;
        QString Etiqueta;
        ValorColor Color = 0;
    };
    struct Serie
    {
        Tipo Clase = Tipo::Lineas;
        QString Titulo;
        ValorColor Color = 0; // 0: none (each value takes the next automatic colour)
        bool IncluirEnLeyenda = false;
        bool TrianguloInvertido = false;
        QList<Punto> Puntos;
        // What draws it: its own series (lines, points, pies), or the bar series shared by the
        // bars of its orientation and the bar sets that hold its values.
        QAbstractSeries *Grafica = nullptr;
        QList<QBarSet *> Conjuntos;
    };

    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbEtiqueta_Leyenda = nullptr;
    plat::SpeedButton *pbEtiqueta2_Marcas = nullptr;
    plat::SpeedButton *pbImprimir = nullptr;
    QChartView *Chart1 = nullptr;
    plat::Panel *PanelStatusBar = nullptr;

    QString ParametrosGrafico;
    QString DatosGrafico;
    QStringList ListaDatos;
    QStringList ListaDatosGrafico;

    // The series drawn, by kind, in the order of their lines.
    const QList<Serie> &Series(Tipo T) const { return m_series[size_t(T)]; }
    // The chart drawn in Chart1.
    QChart *Grafico() const;
    // The chart's title as drawn (left-aligned above the plot).
    QString TituloGrafico() const;

    // Reads both texts and draws the chart, once; FormShow calls it when the entry has not.
    // What could not be drawn is told in one warning. False when there is nothing to draw.
    bool CargarGrafico();
    // Shows the viewer modally through the presenter; the result is QDialog's.
    int MostrarModal();

    // The event handlers.
    void FormShow();
    void FormActivate();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);
    Q_INVOKABLE void BuscarDatosDBEdit() {}
    void pbEtiqueta_LeyendaClick();
    void pbEtiqueta2_MarcasClick();
    // The module's printer dialog; once confirmed the chart fills the printable page less 5
    // device pixels on every side. A printer that cannot be opened is told.
    void pbImprimirClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void aplicarParametros();
    // Reads one series line; false when it is not drawn (the reason goes to m_avisos).
    bool leerSerie(int Numero, const QString &Linea);
    void dibujarSeries();
    void dibujarBarras(Tipo T);
    void colocarEjes();
    void aplicarLeyenda();
    void aplicarMarcas();
    ValorColor siguienteColorAutomatico();

    std::array<QList<Serie>, kTipos> m_series;
    std::array<int, kTipos> m_descartadas{};
    QStringList m_avisos;
    int m_colorAutomatico = 0;
    bool m_cargado = false;
    bool m_dibujable = false;
    QGraphicsSimpleTextItem *m_titulo = nullptr;
    QAbstractAxis *m_ejeX = nullptr;
    QAbstractAxis *m_ejeY = nullptr;
};

// The chart viewer's entry: creates the viewer, hands it the two texts, shows it modally and
// frees it. A chart with nothing to draw is told and not shown.
void VisualizarGrafico(const QString &Parametros, const QString &Datos);
// Makes VisualizarGrafico the general data module's chart viewer.
void InstalarVisorGraficos();
