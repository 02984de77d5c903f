// The chart viewer on the offscreen screen: each kind drawn, the series limit, bad texts, the
// automatic colours, the parameters and printing to a PDF file.

#include "dialogs/visor_graficos.h"

#include "common/valores_servicios.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/ventanas_programa.h"
#include "services/geneinic.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QProcess>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace visor_graficos_gui_test {

using Tipo = TfGENEGRAF::Tipo;

class VisorGraficos : public ::testing::Test
{
protected:
    void TearDown() override
    {
        HerramientasDocumentos().VisualizarGrafico = nullptr;
        ImpresoraModulo().setOutputFileName(QString());
    }

    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
};

// A series line of the given kind, title and colour, with the values given.
QString serie(const QString &Tipo, const QString &Titulo, const QString &Color,
              const QString &Valores, bool EnLeyenda = true)
{
    return QStringLiteral("Tipo=%1;Titulo=%2;Color=%3;IncluirEnLeyenda=%4;Valores=%5")
        .arg(Tipo, Titulo, Color, EnLeyenda ? QStringLiteral("SI") : QStringLiteral("NO"), Valores);
}

// Whether the image holds a pixel close to Color.
bool tieneColor(const QImage &Imagen, const QColor &Color)
{
    for (int y = 0; y < Imagen.height(); ++y) {
        for (int x = 0; x < Imagen.width(); ++x) {
            const QColor c = Imagen.pixelColor(x, y);
            if (qAbs(c.red() - Color.red()) + qAbs(c.green() - Color.green()) +
                    qAbs(c.blue() - Color.blue()) <
                30) {
                return true;
            }
        }
    }
    return false;
}

// The legend entries shown (the chart on screen): one per series that asks for it.
QStringList entradasLeyenda(QChart &Grafico)
{
    QStringList entradas;
    for (QLegendMarker *marca : Grafico.legend()->markers()) {
        if (marca->isVisible())
            entradas.append(marca->label());
    }
    return entradas;
}

// The chart series of a kind that the chart holds, counted as the kind draws them: one chart
// series per line, pie or point series; one bar set per bar series (each has a single colour).
int seriesEnGrafico(QChart &Grafico, Tipo T)
{
    int n = 0;
    for (QAbstractSeries *s : Grafico.series()) {
        switch (T) {
        case Tipo::Lineas:
            n += s->type() == QAbstractSeries::SeriesTypeLine;
            break;
        case Tipo::Puntos:
            n += s->type() == QAbstractSeries::SeriesTypeScatter;
            break;
        case Tipo::Tarta:
            n += s->type() == QAbstractSeries::SeriesTypePie;
            break;
        case Tipo::Barras:
            if (s->type() == QAbstractSeries::SeriesTypeBar)
                n += int(static_cast<QAbstractBarSeries *>(s)->barSets().size());
            break;
        case Tipo::BarrasH:
            if (s->type() == QAbstractSeries::SeriesTypeHorizontalBar)
                n += int(static_cast<QAbstractBarSeries *>(s)->barSets().size());
            break;
        }
    }
    return n;
}

// Each kind drawn offscreen into an image: the chart holds one series per line, the legend
// lists those that ask for it, and every series' colour is on the image.
TEST_F(VisorGraficos, CadaTipoSeDibujaConSusSeries)
{
    for (int t = 0; t < TfGENEGRAF::kTipos; ++t) {
        const Tipo tipo = Tipo(t);
        const QString nombre = TfGENEGRAF::NombreTipo(tipo);
        SCOPED_TRACE(nombre.toStdString());
        // Pies need no common positions; the others share them.
        const QStringList datos{serie(nombre, QStringLiteral("Uno"), QStringLiteral("Rojo"),
                                      QStringLiteral("1:10:Enero/2:20:Febrero/3:15:Marzo")),
                                serie(nombre, QStringLiteral("Dos"), QStringLiteral("Verde"),
                                      QStringLiteral("1:5:Enero/2:25:Febrero/3:12:Marzo")),
                                serie(nombre, QStringLiteral("Tres"), QStringLiteral("Fucsia"),
                                      QStringLiteral("1:8:Enero/2:9:Febrero/3:30:Marzo"), false)};
        TfGENEGRAF grafico;
        grafico.ParametrosGrafico =
            QStringLiteral("Titulo=Producción;Leyenda=SI;Medidas=640x480;Vista3D=SI");
        grafico.DatosGrafico = datos.join(QStringLiteral("\r\n"));
        ASSERT_TRUE(grafico.CargarGrafico());
        EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();

        EXPECT_EQ(grafico.Series(tipo).size(), 3);
        for (int otro = 0; otro < TfGENEGRAF::kTipos; ++otro) {
            if (otro != t) {
                EXPECT_TRUE(grafico.Series(Tipo(otro)).isEmpty());
            }
        }
        QChart &chart = *grafico.Grafico();
        EXPECT_EQ(seriesEnGrafico(chart, tipo), 3);

        grafico.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grafico));
        EXPECT_EQ(entradasLeyenda(chart),
                  (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos")}));
        EXPECT_EQ(grafico.size(), QSize(640, 480));
        const QImage imagen = grafico.Chart1->grab().toImage();
        ASSERT_FALSE(imagen.isNull());
        for (const QColor &color : {QColor(255, 0, 0), QColor(0, 128, 0), QColor(255, 0, 255)})
            EXPECT_TRUE(tieneColor(imagen, color)) << color.name().toStdString();
        grafico.hide();
        presentador->clear();
    }
}

// An eleventh series of a kind is not drawn and the user is told how many were left out; the
// other kinds keep theirs.
TEST_F(VisorGraficos, LaUndecimaSerieDeUnTipoSeDescartaConAviso)
{
    for (int t = 0; t < TfGENEGRAF::kTipos; ++t) {
        const QString nombre = TfGENEGRAF::NombreTipo(Tipo(t));
        SCOPED_TRACE(nombre.toStdString());
        QStringList datos;
        for (int i = 1; i <= 12; ++i)
            datos.append(serie(nombre, QStringLiteral("S%1").arg(i), QString(),
                               QStringLiteral("1:%1").arg(i)));
        const Tipo otroTipo = t == 0 ? Tipo::Tarta : Tipo::Lineas;
        datos.append(serie(TfGENEGRAF::NombreTipo(otroTipo), QStringLiteral("Otra"),
                           QStringLiteral("Azul"), QStringLiteral("1:4/2:5")));
        TfGENEGRAF grafico;
        grafico.DatosGrafico = datos.join(u'\n');
        ASSERT_TRUE(grafico.CargarGrafico());
        ASSERT_EQ(grafico.Series(Tipo(t)).size(), TfGENEGRAF::kMaxSeriesPorTipo);
        EXPECT_EQ(grafico.Series(Tipo(t)).last().Titulo, QStringLiteral("S10"));
        EXPECT_EQ(grafico.Series(otroTipo).size(), 1);
        EXPECT_EQ(seriesEnGrafico(*grafico.Grafico(), Tipo(t)), TfGENEGRAF::kMaxSeriesPorTipo);
        ASSERT_EQ(avisos().size(), 1);
        EXPECT_EQ(avisos()[0], QStringLiteral("El gráfico admite como máximo 10 series de cada "
                                              "tipo: no se dibujan 2 series de tipo ") +
                                   nombre + u'.');
        presentador->clear();
    }
}

// Texts that hold nothing to draw, or parts that cannot be drawn: one clear warning; a chart
// with nothing to draw does not open.
TEST_F(VisorGraficos, TextosSinNadaQueDibujarSeDicenClaramente)
{
    const struct
    {
        const char *caso;
        QString datos;
        bool dibujable;
        QStringList avisos;
    } casos[] = {
        {"sin series",
         QString(),
         false,
         {QStringLiteral("No se puede mostrar el gráfico: no hay ninguna serie con valores que "
                         "dibujar.")}},
        {"sin números",
         serie(QStringLiteral("Barras"), QStringLiteral("Ventas"), QStringLiteral("Rojo"),
               QStringLiteral("1:2.5/x:3/2:abc/3")),
         false,
         {QStringLiteral("No se puede mostrar el gráfico: no hay ninguna serie con valores que "
                         "dibujar."),
          QStringLiteral("La serie 1 del gráfico (\"Ventas\") no tiene ningún valor numérico y "
                         "no se dibuja.")}},
        {"tipo desconocido y una buena",
         serie(QStringLiteral("Area"), QStringLiteral("A"), QString(), QStringLiteral("1:1")) +
             u'\n' +
             serie(QStringLiteral("Lineas"), QStringLiteral("B"), QString(),
                   QStringLiteral("1:1/2:3")),
         true,
         {QStringLiteral("La serie 1 del gráfico es de un tipo desconocido (\"Area\") y no se "
                         "dibuja. Los tipos son Lineas, Tarta, Barras, Puntos y BarrasH.")}},
    };
    HerramientasDocumentos().VisualizarGrafico = nullptr;
    InstalarVisorGraficos();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        presentador->clear();
        int abiertos = 0;
        if (caso.dibujable) {
            presentador->answerModal([&](QDialog &) {
                ++abiertos;
                return int(QDialog::Accepted);
            });
        }
        DatosVentanasPrograma::VisualizarGrafico(QStringLiteral("Titulo=T"), caso.datos);
        EXPECT_EQ(abiertos, caso.dibujable ? 1 : 0);
        // A chart with nothing to draw does not even try to open.
        EXPECT_EQ(presentador->unanswered(), 0);
        ASSERT_EQ(avisos().size(), 1);
        EXPECT_EQ(avisos()[0], caso.avisos.join(u'\n'));
    }
}

// The colour of each value: its own, else its series', else the next of the automatic list,
// which runs on across series and stays at "Blanco" once it gets there.
TEST_F(VisorGraficos, ColoresDeLosValores)
{
    const auto color = [](const char *Nombre) { return ColorDeNombre(QString::fromUtf8(Nombre)); };
    QStringList veinte;
    for (int i = 1; i <= 20; ++i)
        veinte.append(QStringLiteral("%1:1").arg(i));
    const struct
    {
        const char *caso;
        QStringList datos;
        Tipo tipo;
        int serie;
        QList<ValorColor> colores;
    } casos[] = {
        {"una tarta tras dos automáticos",
         {serie(QStringLiteral("Lineas"), QStringLiteral("A"), QString(),
                QStringLiteral("1:1/2:2")),
          serie(QStringLiteral("Tarta"), QStringLiteral("B"), QString(),
                QStringLiteral("1:1/2:2/3:3"))},
         Tipo::Tarta,
         0,
         {color("Amarillo"), color("Verde"), color("Fucsia")}},
        {"el color propio, el de la serie",
         {serie(QStringLiteral("Barras"), QStringLiteral("A"), QStringLiteral("Azul"),
                QStringLiteral("1:1::Oliva/2:2/3:3:x:Rojo"))},
         Tipo::Barras,
         0,
         {color("Oliva"), color("Azul"), color("Rojo")}},
        {"Negro o un nombre desconocido no son color de serie",
         {serie(QStringLiteral("Puntos"), QStringLiteral("A"), QStringLiteral("Negro"),
                QStringLiteral("1:1")),
          serie(QStringLiteral("Puntos"), QStringLiteral("B"), QStringLiteral("Carmesí"),
                QStringLiteral("1:1"))},
         Tipo::Puntos,
         1,
         {color("Azul")}},
        {"del decimoctavo en adelante, Blanco",
         {serie(QStringLiteral("BarrasH"), QStringLiteral("A"), QString(), veinte.join(u'/'))},
         Tipo::BarrasH,
         0,
         {color("Rojo"),      color("Azul"),        color("Amarillo"),    color("Verde"),
          color("Fucsia"),    color("Rojo Oscuro"), color("Azul Marino"), color("Oliva"),
          color("Esmeralda"), color("Purpura"),     color("Aguamarina"),  color("Verde Claro"),
          color("Negro"),     color("Gris Oscuro"), color("Gris"),        color("Gris Claro"),
          color("Plateado"),  color("Blanco"),      color("Blanco"),      color("Blanco")}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        TfGENEGRAF grafico;
        grafico.DatosGrafico = caso.datos.join(u'\n');
        ASSERT_TRUE(grafico.CargarGrafico());
        ASSERT_GT(grafico.Series(caso.tipo).size(), caso.serie);
        QList<ValorColor> colores;
        for (const TfGENEGRAF::Punto &p : grafico.Series(caso.tipo)[caso.serie].Puntos)
            colores.append(p.Color);
        EXPECT_EQ(colores, caso.colores);
    }
}

// Values: read up to the first empty one; one written with a decimal point (the user's format
// uses a comma) is skipped, not drawn as 0; labels go to the pie's slices with their share.
TEST_F(VisorGraficos, ValoresYEtiquetas)
{
    TfGENEGRAF grafico;
    grafico.DatosGrafico =
        serie(QStringLiteral("Tarta"), QStringLiteral("Turnos"), QString(),
              QStringLiteral("1:1,5:Mañana/2:2.5:Mal/3:4,5:Tarde/4:x/5:2:Noche//6:9:Tras"));
    grafico.ParametrosGrafico = QStringLiteral("Marcas=SI");
    ASSERT_TRUE(grafico.CargarGrafico());
    const QList<TfGENEGRAF::Punto> puntos = grafico.Series(Tipo::Tarta)[0].Puntos;
    ASSERT_EQ(puntos.size(), 3);
    EXPECT_EQ(puntos[0].Valor, 1.5);
    EXPECT_EQ(puntos[1].Posicion, 3);
    EXPECT_EQ(puntos[1].Valor, 4.5);
    EXPECT_EQ(puntos[2].Etiqueta, QStringLiteral("Noche"));
    auto *tarta = qobject_cast<QPieSeries *>(grafico.Series(Tipo::Tarta)[0].Grafica);
    ASSERT_NE(tarta, nullptr);
    QStringList etiquetas;
    for (QPieSlice *porcion : tarta->slices()) {
        etiquetas.append(porcion->label());
        EXPECT_TRUE(porcion->isLabelVisible());
    }
    EXPECT_EQ(etiquetas,
              (QStringList{QStringLiteral("Mañana 18,75 %"), QStringLiteral("Tarde 56,25 %"),
                           QStringLiteral("Noche 25 %")}));
}

// The parameters: caption and title, the size (200 x 100 without "Medidas"), the panels and
// the starting state of the legend and the marks, which the buttons then toggle.
TEST_F(VisorGraficos, ParametrosYBotones)
{
    const QString datos = serie(QStringLiteral("Lineas"), QStringLiteral("L"),
                                QStringLiteral("Rojo"), QStringLiteral("1:1/2:2"));
    const struct
    {
        QString parametros;
        QSize tamano;
        bool marcas, leyenda, panelControl, statusBar;
        QString titulo;
    } casos[] = {
        {QString(), {200, 100}, false, false, true, true, QString()},
        {QStringLiteral("Titulo=Paros por máquina;Medidas=500x300;Marcas=SI;Leyenda=NO"),
         {500, 300},
         true,
         false,
         true,
         true,
         QStringLiteral("Paros por máquina")},
        {QStringLiteral("Medidas=abcx250\r\nLeyenda=SI\r\nPanelControl=NO\r\nStatusBar=NO"),
         {200, 250},
         false,
         true,
         false,
         false,
         QString()},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.parametros.toStdString());
        TfGENEGRAF grafico;
        grafico.ParametrosGrafico = caso.parametros;
        grafico.DatosGrafico = datos;
        grafico.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grafico));
        EXPECT_EQ(grafico.size(), caso.tamano);
        EXPECT_EQ(grafico.windowTitle(), caso.titulo);
        EXPECT_EQ(grafico.TituloGrafico(), caso.titulo);
        EXPECT_EQ(grafico.PanelControl->isVisible(), caso.panelControl);
        EXPECT_EQ(grafico.PanelStatusBar->isVisible(), caso.statusBar);
        auto *linea = qobject_cast<QLineSeries *>(grafico.Series(Tipo::Lineas)[0].Grafica);
        ASSERT_NE(linea, nullptr);
        QLegend *leyenda = grafico.Grafico()->legend();
        EXPECT_EQ(linea->pointLabelsVisible(), caso.marcas);
        EXPECT_EQ(leyenda->isVisible(), caso.leyenda);
        EXPECT_EQ(grafico.pbEtiqueta2_Marcas->isChecked(), caso.marcas);
        EXPECT_EQ(grafico.pbEtiqueta_Leyenda->isChecked(), caso.leyenda);

        if (caso.panelControl) {
            grafico.pbEtiqueta2_Marcas->click();
            grafico.pbEtiqueta_Leyenda->click();
            EXPECT_EQ(linea->pointLabelsVisible(), !caso.marcas);
            EXPECT_EQ(leyenda->isVisible(), !caso.leyenda);
            grafico.pbEtiqueta2_Marcas->click();
            EXPECT_EQ(linea->pointLabelsVisible(), caso.marcas);
        }
        grafico.hide();
    }
    EXPECT_TRUE(presentador->shown().empty());
}

// At another screen scale the window's size is scaled once.
TEST_F(VisorGraficos, ElTamanoSeEscalaUnaVez)
{
    Servicios().ModosAplicacion = QStringLiteral("ADO,evo,Vavo");
    Servicios().DPIEscala = 144;
    Servicios().DPIBaseEscala = 96;
    for (const auto &[parametros, tamano] :
         {std::pair{QString(), QSize(300, 150)},
          std::pair{QStringLiteral("Medidas=400x200"), QSize(600, 300)}}) {
        TfGENEGRAF grafico;
        grafico.ParametrosGrafico = parametros;
        grafico.DatosGrafico = serie(QStringLiteral("Lineas"), QStringLiteral("L"), QString(),
                                     QStringLiteral("1:1/2:2"));
        grafico.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grafico));
        EXPECT_EQ(grafico.size(), tamano) << parametros.toStdString();
    }
}

QString textoPDF(const QString &Archivo)
{
    QProcess proceso;
    proceso.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), Archivo, QStringLiteral("-")});
    proceso.waitForFinished();
    return QString::fromUtf8(proceso.readAllStandardOutput());
}

// Printing: after the print dialog, the chart fills the page of the module's printer (a sound
// PDF with the title and the bars' labels); a cancelled dialog prints nothing.
TEST_F(VisorGraficos, SeImprimeEnUnaPaginaEntera)
{
    QTemporaryDir carpeta;
    const QString pdf = carpeta.filePath(QStringLiteral("grafico.pdf"));
    ImpresoraModulo().setOutputFormat(QPrinter::PdfFormat);
    ImpresoraModulo().setOutputFileName(pdf);
    TfGENEGRAF grafico;
    grafico.ParametrosGrafico = QStringLiteral("Titulo=Rechazos del turno;Medidas=400x300");
    grafico.DatosGrafico =
        serie(QStringLiteral("Barras"), QStringLiteral("Rechazos"), QStringLiteral("Rojo"),
              QStringLiteral("1:3:Prensa/2:7:Horno/3:1:Torno"));
    grafico.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grafico));

    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    grafico.pbImprimir->click();
    EXPECT_FALSE(QFile::exists(pdf));

    presentador->answerModal([](QDialog &) { return int(QDialog::Accepted); });
    grafico.pbImprimir->click();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}), 0);
    const QString texto = textoPDF(pdf);
    for (const char *palabra : {"Rechazos del turno", "Prensa", "Horno", "Torno"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(palabra))) << palabra << "\n"
                                                                << texto.toStdString();
    EXPECT_TRUE(avisos().isEmpty());
    // The chart on screen keeps its size.
    EXPECT_EQ(grafico.Grafico()->size().toSize(), grafico.Chart1->viewport()->size());
}

// Kinds mixed in one chart: vertical bars make the bottom axis categories over every position
// (labelled by the values' labels), on which the lines stand; horizontal bars with them put
// their categories on the left and take value axes of their own.
TEST_F(VisorGraficos, TiposMezcladosCompartenEjes)
{
    TfGENEGRAF grafico;
    grafico.DatosGrafico =
        QStringList{serie(QStringLiteral("Barras"), QStringLiteral("Piezas"),
                          QStringLiteral("Azul"), QStringLiteral("2:40:Martes/1:30:Lunes")),
                    serie(QStringLiteral("Lineas"), QStringLiteral("Objetivo"),
                          QStringLiteral("Rojo"), QStringLiteral("1:35/2:35/3:35")),
                    serie(QStringLiteral("BarrasH"), QStringLiteral("Paros"),
                          QStringLiteral("Gris"), QStringLiteral("1:5:Prensa/2:8:Horno"))}
            .join(u'\n');
    ASSERT_TRUE(grafico.CargarGrafico());
    QChart &chart = *grafico.Grafico();
    const auto abajo = chart.axes(Qt::Horizontal);
    const auto izquierda = chart.axes(Qt::Vertical);
    ASSERT_EQ(abajo.size(), 2);     // the categories and the horizontal bars' values
    ASSERT_EQ(izquierda.size(), 2); // the horizontal bars' categories and the bars' values
    auto *categoriasX = qobject_cast<QBarCategoryAxis *>(abajo[0]);
    auto *categoriasY = qobject_cast<QBarCategoryAxis *>(izquierda[0]);
    ASSERT_NE(categoriasX, nullptr);
    ASSERT_NE(categoriasY, nullptr);
    EXPECT_EQ(
        categoriasX->categories(),
        (QStringList{QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("3")}));
    EXPECT_EQ(categoriasY->categories(),
              (QStringList{QStringLiteral("Prensa"), QStringLiteral("Horno")}));
    auto *linea = qobject_cast<QLineSeries *>(grafico.Series(Tipo::Lineas)[0].Grafica);
    ASSERT_NE(linea, nullptr);
    EXPECT_EQ(linea->points(), (QList<QPointF>{{0, 35}, {1, 35}, {2, 35}}));
    EXPECT_TRUE(linea->attachedAxes().contains(categoriasX));
    const QList<QBarSet *> piezas = grafico.Series(Tipo::Barras)[0].Conjuntos;
    ASSERT_EQ(piezas.size(), 1);
    EXPECT_EQ(piezas[0]->count(), 3);
    EXPECT_EQ(piezas[0]->at(0), 30);
    EXPECT_EQ(piezas[0]->at(1), 40);
    EXPECT_EQ(piezas[0]->at(2), 0);
    EXPECT_TRUE(avisos().isEmpty());
}

// The general data module's entry shows the viewer modally with both texts.
TEST_F(VisorGraficos, ElModuloDeDatosAbreElVisor)
{
    InstalarVisorGraficos();
    QString titulo;
    int series = -1;
    presentador->answerModal([&](QDialog &Dialogo) {
        auto &grafico = dynamic_cast<TfGENEGRAF &>(Dialogo);
        titulo = grafico.windowTitle();
        series = int(grafico.Series(Tipo::Puntos).size());
        return int(QDialog::Accepted);
    });
    DatosVentanasPrograma::VisualizarGrafico(QStringLiteral("Titulo=Temperaturas"),
                                             serie(QStringLiteral("Puntos"),
                                                   QStringLiteral("Horno"), QStringLiteral("Rojo"),
                                                   QStringLiteral("1:180/2:185")) +
                                                 QStringLiteral(";Estilo=Triangulo Invertido"));
    EXPECT_EQ(titulo, QStringLiteral("Temperaturas"));
    EXPECT_EQ(series, 1);
    EXPECT_TRUE(presentador->allAnswersUsed());
}

} // namespace visor_graficos_gui_test
