// The standard drawing handlers on the offscreen screen, on each engine: the memo marker of a
// grid's cells and the translated items of an owner-drawn list.
#include "manejadores_estandar.h"
#include "services/bases_datos_db_test_support.h"

#include "data/data_source.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/table.h"

#include "forms/controls.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

namespace manejadores_estandar_gui_test {

// Pixels of the rectangle that are clearly red.
int pixelesRojos(const QImage &imagen, const QRect &zona)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. The
    // rectangle must lie within the image, because pixel() has no valid result outside it.
    int rojos = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y) {
        for (int x = zona.left(); x <= zona.right(); ++x) {
            const QColor c(imagen.pixel(x, y));
            // Only strong red counts: an antialiased edge half blended with white, about (255,
            // 128, 128), is left out, so the total is smaller than the drawn glyphs.
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                ++rojos;
        }
    }
    return rojos;
}

// Pixels of the rectangle that differ from its first one (the background).
int pixelesEscritos(const QImage &imagen, const QRect &zona)
{
    // The top left pixel stands for the background, so the text must not touch that corner. An
    // evenly filled rectangle gives 0.
    const QRgb fondo = imagen.pixel(zona.topLeft());
    int escritos = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y) {
        for (int x = zona.left(); x <= zona.right(); ++x)
            escritos += imagen.pixel(x, y) != fondo;
    }
    return escritos;
}

} // namespace manejadores_estandar_gui_test

using namespace manejadores_estandar_gui_test;

class ManejadoresEstandarGui : public BasesDatosDbTest
{
protected:
    void TearDown() override
    {
        // The member outlives TearDown(), so its components are destroyed here, while the base
        // fixture is still set up; otherwise the open table would outlast the base's teardown.
        formulario.DestroyComponents();
        BasesDatosDbTest::TearDown();
    }

    plat::Component formulario;
};
INSTANTIATE_FOR_ENGINES(ManejadoresEstandarGui);

// A memo cell with text shows " ->" in red; an empty one shows " ..." in the text colour.
TEST_P(ManejadoresEstandarGui, MarcaDeMemoEnLaRejilla)
{
    // The three rows cover text, an empty string and NULL. The checks below take grid rows 0, 1
    // and 2 to be Numero 1, 2 and 3.
    ejecutar({QStringLiteral("CREATE TABLE NOTA (Numero INT NOT NULL, Notas TEXT NULL, "
                             "CONSTRAINT NOTA_Clave1 PRIMARY KEY (Numero))"),
              QStringLiteral("INSERT INTO NOTA (Numero, Notas) VALUES (1, 'Una nota'), (2, ''), "
                             "(3, NULL)")});
    auto *tabla = new TOKTTable(&formulario);
    tabla->SetDatabaseName(QStringLiteral("OKTPDX"));
    tabla->SetTableName(QStringLiteral("NOTA"));
    auto *fuente = new TOKTDataSource(&formulario);
    fuente->SetDataSet(tabla);
    auto *rejilla = new TOKTDBGrid(&formulario);
    rejilla->SetDataSource(fuente);
    rejilla->SetOnDrawColumnCell([](TOKTDBGrid &Sender, QPainter &Canvas, const QRect &Rect,
                                    int DataCol, ColumnaRejilla &Column, QStyle::State State) {
        fGENEINIC().DBGridDrawColumnCellStandard(Sender, Canvas, Rect, DataCol, Column, State);
    });
    tabla->Open();
    rejilla->resize(400, 200);
    rejilla->show();
    // Lets the pending show and layout events run before cell positions are read.
    QCoreApplication::processEvents();
    // A selected or current cell may be painted in other colours, which would upset the pixel
    // counts and the comparison between rows.
    rejilla->clearSelection();
    rejilla->setCurrentIndex(QModelIndex());
    // The viewport is grabbed, not the whole grid, because visualRect() gives viewport
    // coordinates.
    const QImage imagen = rejilla->viewport()->grab().toImage();
    const int vista = rejilla->Modelo().ColumnaVista(rejilla->Columns().PorCampo("Notas"));
    const auto celda = [&](int fila) {
        // One pixel is trimmed from each side to keep grid lines out of the counts and of the
        // background sample.
        return rejilla->visualRect(rejilla->model()->index(fila, vista)).adjusted(1, 1, -1, -1);
    };
    EXPECT_GT(pixelesRojos(imagen, celda(0)), 5);
    for (int fila : {1, 2}) {
        EXPECT_EQ(pixelesRojos(imagen, celda(fila)), 0) << fila;
        EXPECT_GT(pixelesEscritos(imagen, celda(fila)), 3) << fila;
    }
    // " ->" and " ..." are different marks, neither the memo's own text.
    const QImage marca = imagen.copy(celda(0));
    const QImage puntos = imagen.copy(celda(1));
    EXPECT_NE(marca, puntos);
    // The empty string and NULL must look identical. QImage compares size as well as pixels, so
    // both cells also need equal dimensions.
    EXPECT_EQ(puntos, imagen.copy(celda(2)));
}

// An owner-drawn list item is painted with its text translated into the interface language.
TEST_P(ManejadoresEstandarGui, ElementoDeListaTraducido)
{
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("TXIDIOMA"),
                                          QStringLiteral("DatabaseGeneral"), QString()));
    form().DatabaseGeneral->Open();
    baseGeneral().execute(QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES "
                                         "('EN', 'Clientes', 'Customers')"));
    Servicios().IdiomaAplicacion = QStringLiteral("EN");
    plat::ListBox lista(&formulario);
    lista.addItems({QStringLiteral("Clientes"), QStringLiteral("Otros")});
    const QRect rect(0, 0, 160, 20);
    const auto pintar = [&](const std::function<void(QPainter &)> &dibujo) {
        QImage imagen(rect.size(), QImage::Format_ARGB32);
        // Magenta shows up whatever the drawing leaves unpainted, since the comparisons are pixel
        // by pixel.
        imagen.fill(Qt::magenta);
        QPainter lienzo(&imagen);
        lienzo.setFont(lista.font());
        dibujo(lienzo);
        return imagen;
    };
    // Builds the reference image: base colour over the whole rectangle, then the text at the top
    // left in the list's own font and text colour.
    const auto esperado = [&](const QString &texto) {
        return pintar([&](QPainter &lienzo) {
            lienzo.fillRect(rect, lista.palette().base());
            lienzo.setPen(lista.palette().text().color());
            lienzo.drawText(rect, Qt::AlignLeft | Qt::AlignTop, texto);
        });
    };
    const QImage pintado = pintar([&](QPainter &lienzo) {
        ManejadoresEstandar::OnDrawItemStandard(lista, lienzo, 0, rect, QStyle::State_Enabled);
    });
    EXPECT_EQ(pintado, esperado(QStringLiteral("Customers")));
    // Also fails if no glyphs were drawn at all, when both references would be equal.
    EXPECT_NE(pintado, esperado(QStringLiteral("Clientes")));

    // Another control is not drawn on.
    QWidget otro;
    const QImage nada = pintar([&](QPainter &lienzo) {
        ManejadoresEstandar::OnDrawItemStandard(otro, lienzo, 0, rect, QStyle::State_Enabled);
    });
    // Zero means the image kept a single colour, with no text or partial fill on it.
    EXPECT_EQ(pixelesEscritos(nada, QRect(QPoint(0, 0), rect.size())), 0);
}
