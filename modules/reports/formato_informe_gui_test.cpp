// The "Formato" page of the custom report designer, offscreen: widths between the grid and the
// stored percentages, the rebuild after the columns or groups change, the fit question, the
// options, the card format, moving and resizing columns with the mouse and with the touch
// buttons, and the ruler.
#include "reports/formato_informe.h"

#include "services/geneinic.h"

#include "base/scripted_presenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using Kind = plat::Presenter::Kind;

namespace formato_informe_gui_test {

const QString kCodigo = QStringLiteral("CLIENTE.Codigo");
const QString kNombre = QStringLiteral("CLIENTE.Nombre AS 'Nombre del cliente'");
const QString kCiudad = QStringLiteral("CLIENTE.Ciudad");
const QString kImporte = QStringLiteral("(PEDIDO.Importe * 2) AS 'Importe doble'");
const QString kAlta = QStringLiteral("CLIENTE.Alta AS 'Fecha de alta'");

QStringList elementos(const QList<AnchoColumnaInforme> &Columnas)
{
    QStringList lista;
    for (const AnchoColumnaInforme &c : Columnas)
        lista.append(c.Elemento);
    return lista;
}

QList<int> anchos(const QList<AnchoColumnaInforme> &Columnas)
{
    QList<int> lista;
    for (const AnchoColumnaInforme &c : Columnas)
        lista.append(c.Ancho);
    return lista;
}

// Whether Senal has been emitted N times, waiting for what is still queued.
bool emitida(QSignalSpy &Senal, int N)
{
    while (Senal.count() < N && Senal.wait(1000)) {
    }
    return Senal.count() >= N;
}

class FormatoInforme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ventana.resize(1280, 720);
        pagina = new TPaginaFormatoInforme(&ventana);
        pagina->setGeometry(ventana.rect());
        ventana.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
        presentador->clear();
    }

    QHeaderView *cabecera() const { return pagina->SGFormatoColumnas->horizontalHeader(); }
    QWindow *ventanaQt() { return ventana.windowHandle(); }
    // The middle of the section at grid place Columna, in the window's coordinates.
    QPoint centroSeccion(int Columna) const
    {
        const int logica = cabecera()->logicalIndex(Columna);
        const QPoint punto(cabecera()->sectionViewportPosition(logica) +
                               cabecera()->sectionSize(logica) / 2,
                           cabecera()->height() / 2);
        return cabecera()->viewport()->mapTo(&ventana, punto);
    }
    // The right edge of the section at grid place Columna, where the mouse resizes it.
    QPoint bordeSeccion(int Columna) const
    {
        const int logica = cabecera()->logicalIndex(Columna);
        const QPoint punto(cabecera()->sectionViewportPosition(logica) +
                               cabecera()->sectionSize(logica) - 1,
                           cabecera()->height() / 2);
        return cabecera()->viewport()->mapTo(&ventana, punto);
    }
    void arrastrar(QPoint Desde, QPoint Hasta)
    {
        QTest::mousePress(ventanaQt(), Qt::LeftButton, {}, Desde);
        QTest::mouseMove(ventanaQt(), Desde + QPoint(Hasta.x() > Desde.x() ? 3 : -3, 0));
        QTest::mouseMove(ventanaQt(), (Desde + Hasta) / 2);
        QTest::mouseMove(ventanaQt(), Hasta);
        QTest::mouseRelease(ventanaQt(), Qt::LeftButton, {}, Hasta);
    }
    // The grid of definicion() as the designer leaves it: built, then refreshed once the name
    // became a group (a column new to the grid shows, whatever its role).
    void construir()
    {
        DefinicionInforme d = definicion();
        d.Grupos.clear();
        pagina->ReconstruirRejilla(d);
        pagina->ReconstruirRejilla(definicion());
    }
    // A definition of five columns whose second one is a group.
    static DefinicionInforme definicion()
    {
        DefinicionInforme d;
        d.Tablas = {QStringLiteral("CLIENTE"), QStringLiteral("PEDIDO")};
        d.Columnas = {kCodigo, kNombre, kCiudad, kImporte, kAlta};
        d.Grupos = {kNombre};
        return d;
    }

    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QWidget ventana;
    TPaginaFormatoInforme *pagina = nullptr;
};

// 63 pixels of a portrait page are 10 %, and 10 % loads back as 63 pixels (89 in landscape); a
// hidden column is "-1"; the percentages never follow the station's locale.
TEST_F(FormatoInforme, AnchosEntrePixelesYPorcentajes)
{
    ASSERT_EQ(pagina->PixelsPorMilimetro(), 3.0);
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    struct Caso
    {
        QString Formato, Opciones;
        QList<int> Anchos;
        QString Guardado;
    };
    const Caso casos[] = {
        {QStringLiteral("10|-1|"),
         QStringLiteral("FormatoColumnar,"),
         {63, -1},
         QStringLiteral("10|-1|")},
        {QStringLiteral("10|-1|"),
         QStringLiteral("FormatoColumnar,OrientacionApaisada,"),
         {89, -1},
         QStringLiteral("9.98877665544332|-1|")},
        // Written with a comma by a station that used its own locale.
        {QStringLiteral("12,5|20|"),
         QStringLiteral("FormatoColumnar,"),
         {79, 126},
         QStringLiteral("12.5396825396825|20|")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Formato.toStdString() + " " + c.Opciones.toStdString());
        pagina->AplicarOpciones(c.Opciones);
        pagina->CargarFormatoColumnas({kCodigo, kNombre}, c.Formato, c.Opciones);
        EXPECT_EQ(anchos(pagina->Columnas()), c.Anchos);
        EXPECT_EQ(cabecera()->isSectionHidden(1), c.Anchos.at(1) < 0);
        EXPECT_EQ(pagina->GetFormatoColumnas(), c.Guardado);
    }
    QLocale::setDefault(antes);
}

// Stored widths that are not one per column are dropped: the columns take the grid's default
// width and the grid is not laid out until the mouse is released on it.
TEST_F(FormatoInforme, SinAnchosLaRejillaNoEstaMaquetada)
{
    const QString opciones = QStringLiteral("FormatoColumnar,");
    for (const QString &formato : {QStringLiteral("10|20|"), QString(), QStringLiteral("|")}) {
        pagina->CargarFormatoColumnas({kCodigo, kNombre, kCiudad}, formato, opciones);
        EXPECT_EQ(anchos(pagina->Columnas()), (QList<int>{64, 64, 64}));
        EXPECT_EQ(pagina->GetFormatoColumnas(), QString());
    }
    EXPECT_EQ(pagina->SGFormatoColumnas->horizontalHeaderItem(1)->text(),
              QStringLiteral("Nombre del cliente"));

    QSignalSpy cambios(pagina, &TPaginaFormatoInforme::FormatoCambiado);
    QTest::mouseClick(ventanaQt(), Qt::LeftButton, {}, centroSeccion(1));
    EXPECT_EQ(cambios.count(), 1);
    EXPECT_EQ(pagina->GetFormatoColumnas(),
              FormatoColumnasDeAnchos(pagina->Columnas(), false, 3.0));
    EXPECT_FALSE(pagina->GetFormatoColumnas().isEmpty());

    // A new report has no columns and no widths.
    pagina->LimpiarFormato();
    EXPECT_EQ(pagina->SGFormatoColumnas->columnCount(), 0);
    EXPECT_EQ(pagina->GetFormatoColumnas(), QString());
}

// The rebuild after an SQL change: new columns as wide as their titles, a group column hidden
// and stored as "-1", back to its title's width once it is no group; widths set by the user stay.
TEST_F(FormatoInforme, LaRejillaSigueAColumnasYGrupos)
{
    DefinicionInforme d = definicion();
    d.Grupos.clear();
    pagina->ReconstruirRejilla(d);
    const QList<AnchoColumnaInforme> nuevas = pagina->Columnas();
    ASSERT_EQ(elementos(nuevas), d.Columnas);
    for (const AnchoColumnaInforme &c : nuevas)
        EXPECT_GT(c.Ancho, 8) << c.Elemento.toStdString();
    EXPECT_GT(nuevas.at(1).Ancho, nuevas.at(0).Ancho); // the longer title
    EXPECT_FALSE(pagina->GetFormatoColumnas().isEmpty());

    // The name becomes a group; the city is widened by the user meanwhile.
    arrastrar(bordeSeccion(2), bordeSeccion(2) + QPoint(40, 0));
    const int ciudad = pagina->Columnas().at(2).Ancho;
    EXPECT_EQ(ciudad, nuevas.at(2).Ancho + 40);
    d.Grupos = {kNombre};
    pagina->ReconstruirRejilla(d);
    EXPECT_EQ(pagina->Columnas().at(1).Ancho, -1);
    EXPECT_TRUE(cabecera()->isSectionHidden(1));
    EXPECT_EQ(pagina->GetFormatoColumnas().split(u'|').at(1), QStringLiteral("-1"));
    EXPECT_EQ(pagina->Columnas().at(2).Ancho, ciudad);

    // An expression grouped by its title hides the same way.
    d.Grupos = {QStringLiteral("_Expresion AS 'Importe doble'")};
    pagina->ReconstruirRejilla(d);
    EXPECT_EQ(anchos(pagina->Columnas()),
              (QList<int>{nuevas.at(0).Ancho, nuevas.at(1).Ancho, ciudad, -1, nuevas.at(4).Ancho}));

    // A column removed goes; one added is as wide as its title.
    d.Columnas.removeAt(0);
    d.Columnas.append(kCodigo);
    pagina->ReconstruirRejilla(d);
    EXPECT_EQ(elementos(pagina->Columnas()), d.Columnas);
    EXPECT_EQ(pagina->Columnas().last().Ancho, nuevas.at(0).Ancho);
}

// The fit asks for the width (190 in portrait, 277 in landscape) and the visible columns, with a
// pixel between each two, fill it exactly; an answer that is no width changes nothing.
TEST_F(FormatoInforme, AutoajusteLlenaLaAnchura)
{
    construir();
    const QList<AnchoColumnaInforme> antes = pagina->Columnas();
    const auto total = [this] {
        int suma = -1;
        for (const AnchoColumnaInforme &c : pagina->Columnas())
            suma += c.Ancho < 0 ? 0 : c.Ancho + 1;
        return suma;
    };

    for (const QString &respuesta :
         {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-20"), QStringLiteral("12.5"),
          QStringLiteral("5000")}) {
        presentador->answerPrompt(respuesta);
        pagina->pbAjustar_Auto->click();
        EXPECT_EQ(pagina->Columnas(), antes) << respuesta.toStdString();
    }
    EXPECT_EQ(presentador->texts(Kind::Warning).size(), 5);
    EXPECT_TRUE(presentador->texts(Kind::Warning)
                    .first()
                    .startsWith(QStringLiteral("La anchura máxima del ajuste debe ser")));
    presentador->clear();
    presentador->answerPrompt(std::nullopt); // cancelled
    pagina->pbAjustar_Auto->click();
    EXPECT_EQ(pagina->Columnas(), antes);
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty());

    presentador->clear();
    QSignalSpy cambios(pagina, &TPaginaFormatoInforme::FormatoCambiado);
    presentador->answerPrompt(QStringLiteral("190"));
    pagina->pbAjustar_Auto->click();
    ASSERT_EQ(presentador->shown().size(), 1u);
    EXPECT_EQ(presentador->shown()[0].text,
              QStringLiteral("Introduzca la anchura máxima para el ajuste: "));
    EXPECT_EQ(presentador->shown()[0].value, QStringLiteral("190"));
    EXPECT_EQ(total(), 190 * 3);
    EXPECT_EQ(pagina->Columnas().at(1).Ancho, -1);
    EXPECT_EQ(cambios.count(), 1);

    presentador->clear();
    pagina->OrientacionApaisada->click();
    presentador->answerPrompt(QStringLiteral(" 277 "));
    pagina->pbAjustar_Auto->click();
    EXPECT_EQ(presentador->shown()[0].value, QStringLiteral("277"));
    EXPECT_EQ(total(), 277 * 3);
}

// The options as the definition stores them, applied and read back; applying them is no change
// of the user's, clicking is.
TEST_F(FormatoInforme, OpcionesIdaYVuelta)
{
    EXPECT_EQ(pagina->GetOpcionesFormato(), QStringLiteral("FormatoColumnar,"));
    QSignalSpy cambios(pagina, &TPaginaFormatoInforme::FormatoCambiado);
    for (const QString &opciones :
         {QStringLiteral("FormatoFicha(4,12),OrientacionApaisada,SepararPorPaginas,"),
          QStringLiteral("FormatoColumnar,SepararPorPaginas,"),
          QStringLiteral("FormatoFicha(10,50),"),
          QStringLiteral("FormatoColumnar,OrientacionApaisada,")}) {
        pagina->AplicarOpciones(opciones);
        EXPECT_EQ(pagina->GetOpcionesFormato(), opciones);
        EXPECT_EQ(pagina->PanelFormatoColumnas->isHidden(), opciones.contains(u'('));
    }
    // Numbers out of range are kept in it.
    pagina->AplicarOpciones(QStringLiteral("FormatoFicha(99,x),"));
    EXPECT_EQ(pagina->GetOpcionesFormato(), QStringLiteral("FormatoFicha(10,3),"));
    EXPECT_EQ(cambios.count(), 0);

    pagina->LimpiarFormato();
    EXPECT_EQ(pagina->GetOpcionesFormato(), QStringLiteral("FormatoColumnar,"));
    EXPECT_EQ(cambios.count(), 0);
    pagina->SepararPorPaginas->click();
    pagina->NumeroColumnasFicha->setValue(3);
    EXPECT_EQ(cambios.count(), 2);
}

// In the card format the column panel hides, and the widths are still there to be stored.
TEST_F(FormatoInforme, FormatoFichaOcultaLasColumnas)
{
    construir();
    const QString columnas = pagina->GetFormatoColumnas();
    ASSERT_FALSE(columnas.isEmpty());
    pagina->FormatoFicha->click();
    EXPECT_TRUE(pagina->PanelFormatoColumnas->isHidden());
    EXPECT_EQ(pagina->GetFormatoColumnas(), columnas);
    EXPECT_TRUE(pagina->GetOpcionesFormato().startsWith(QStringLiteral("FormatoFicha(1,3),")));
    pagina->FormatoColumnar->click();
    EXPECT_FALSE(pagina->PanelFormatoColumnas->isHidden());
}

// A column dragged to another place: the new order is told to the designer, which rebuilds the
// grid in that order with the widths kept.
TEST_F(FormatoInforme, MoverUnaColumnaConElRaton)
{
    DefinicionInforme d = definicion();
    construir();
    const QList<AnchoColumnaInforme> antes = pagina->Columnas();
    QSignalSpy movidas(pagina, &TPaginaFormatoInforme::ColumnasMovidas);
    QObject::connect(pagina, &TPaginaFormatoInforme::ColumnasMovidas, pagina,
                     [&](const QStringList &Columnas) {
                         d.Columnas = Columnas;
                         pagina->ReconstruirRejilla(d);
                     });
    arrastrar(centroSeccion(0), centroSeccion(3) + QPoint(10, 0));
    ASSERT_TRUE(emitida(movidas, 1));
    const QStringList orden = {kNombre, kCiudad, kImporte, kCodigo, kAlta};
    EXPECT_EQ(movidas.at(0).at(0).toStringList(), orden);
    EXPECT_EQ(elementos(pagina->Columnas()), orden);
    EXPECT_EQ(cabecera()->logicalIndex(0), 0); // rebuilt in the new order
    EXPECT_EQ(pagina->Columnas().at(3).Ancho, antes.at(0).Ancho);
    EXPECT_TRUE(cabecera()->isSectionHidden(0));
}

// Without dragging: a column chosen by a touch, widened and narrowed by a millimetre and moved
// past the hidden group column.
TEST_F(FormatoInforme, BotonesTactiles)
{
    construir();
    const QList<AnchoColumnaInforme> antes = pagina->Columnas();
    for (QPushButton *b : {pagina->pbMasAncha, pagina->pbMasEstrecha, pagina->pbMoverIzquierda,
                           pagina->pbMoverDerecha}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_GE(b->height(), 40);
    }
    EXPECT_GE(cabecera()->height(), 40);

    QTest::mouseClick(ventanaQt(), Qt::LeftButton, {}, centroSeccion(2));
    ASSERT_EQ(pagina->ColumnaSeleccionada(), 2);
    EXPECT_TRUE(pagina->pbMoverIzquierda->isEnabled());
    QSignalSpy cambios(pagina, &TPaginaFormatoInforme::FormatoCambiado);
    pagina->pbMasAncha->click();
    pagina->pbMasAncha->click();
    pagina->pbMasEstrecha->click();
    EXPECT_EQ(pagina->Columnas().at(2).Ancho, antes.at(2).Ancho + 3);
    EXPECT_EQ(cambios.count(), 3);

    // Left of the city is the hidden name, then the code: the city goes before the code.
    QSignalSpy movidas(pagina, &TPaginaFormatoInforme::ColumnasMovidas);
    pagina->pbMoverIzquierda->click();
    ASSERT_TRUE(emitida(movidas, 1));
    EXPECT_EQ(movidas.at(0).at(0).toStringList(),
              (QStringList{kCiudad, kCodigo, kNombre, kImporte, kAlta}));
    EXPECT_EQ(pagina->ColumnaSeleccionada(), 0);
    EXPECT_FALSE(pagina->pbMoverIzquierda->isEnabled());
    pagina->pbMoverDerecha->click();
    ASSERT_TRUE(emitida(movidas, 2));
    EXPECT_EQ(movidas.at(1).at(0).toStringList(),
              (QStringList{kCodigo, kCiudad, kNombre, kImporte, kAlta}));

    // Narrowing stops at one pixel.
    for (int i = 0; i < 100; ++i)
        pagina->pbMasEstrecha->click();
    EXPECT_EQ(pagina->Columnas().at(1).Ancho, 1);

    // A hidden column cannot be chosen.
    pagina->SeleccionarColumna(2);
    EXPECT_EQ(pagina->ColumnaSeleccionada(), -1);
    EXPECT_FALSE(pagina->pbMasAncha->isEnabled());
}

// The ruler: a centimetre tick at every 30 pixels, the area past the page in the button-face
// colour, moved to 297 mm by the landscape orientation.
TEST_F(FormatoInforme, Regla)
{
    const QPalette colores = pagina->palette();
    const auto pixel = [&](int x, int y) {
        return pagina->PaintBox1->grab().toImage().pixelColor(x, y);
    };
    ASSERT_GE(pagina->PaintBox1->width(), 1000);
    EXPECT_EQ(pixel(30, 1), colores.color(QPalette::Text));    // 1 cm
    EXPECT_EQ(pixel(33, 1), colores.color(QPalette::Text));    // 1 mm further, a short tick
    EXPECT_EQ(pixel(34, 1), colores.color(QPalette::Base));    // between ticks
    EXPECT_EQ(pixel(45, 4), colores.color(QPalette::Text));    // the half centimetre: 5 high
    EXPECT_EQ(pixel(48, 4), colores.color(QPalette::Base));    // a millimetre tick is 2 high
    EXPECT_EQ(pixel(700, 1), colores.color(QPalette::Button)); // past 210 mm
    pagina->OrientacionApaisada->click();
    EXPECT_EQ(pixel(700, 1), colores.color(QPalette::Base));
    EXPECT_EQ(pixel(892, 1), colores.color(QPalette::Button)); // past 297 mm
}

// What the operator sees: five columns, the name hidden as a group, the city chosen.
TEST_F(FormatoInforme, Captura)
{
    construir();
    pagina->SeleccionarColumna(2);
    const QImage imagen = ventana.grab().toImage();
    EXPECT_TRUE(imagen.save(QStringLiteral("/tmp/formato_informe.png")));
}

} // namespace formato_informe_gui_test
