// The grid on the offscreen screen over a table of each engine: paging across the table's
// windows with keys, the scroll bar and the wheel; the current row; columns, titles, widths,
// row height, multi-selection and the popup menu.

#include "data/component_routines.h"
#include "data/grid_model.h"
#include "data/grid_test_support.h"
#include "data/query.h"

#include "base/scripted_presenter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <utility>
#include <vector>

namespace {

// Lets go of the table's scroll bar at `posicion` of a range 0..`maximo`, as a drag ends.
void rejillaSoltarBarra(TOKTDBGrid &rejilla, int maximo, int posicion)
{
    QScrollBar *barra = rejilla.BarraTabla();
    barra->setRange(0, maximo);
    barra->setSliderDown(true);
    barra->setSliderPosition(posicion);
    barra->setSliderDown(false);
}

void rejillaRueda(TOKTDBGrid &rejilla, int grados)
{
    const QPointF centro = rejilla.viewport()->rect().center();
    QWheelEvent rueda(centro, rejilla.viewport()->mapToGlobal(centro), QPoint(), QPoint(0, grados),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(rejilla.viewport(), &rueda);
}

} // namespace

class RejillaGui : public RejillaDbTest
{
};
INSTANTIATE_FOR_ENGINES(RejillaGui);

TEST_P(RejillaGui, TeclasYBarraRecorrenCienMilFilas)
{
    crearPiezas(100000);
    montar();
    formulario.LoadedAll();
    mostrar();
    tabla->Open();
    QScrollBar *barra = rejilla->BarraTabla();

    // The first window, its first row current, the scroll bar at the top.
    EXPECT_EQ(rejilla->model()->rowCount(), 50);
    EXPECT_EQ(numero(), 1);
    EXPECT_EQ(filaVista(), 0);
    EXPECT_TRUE(barra->isVisible());
    EXPECT_EQ(barra->value(), barra->minimum());
    const int pagina = rejilla->FilasVisibles();
    ASSERT_GT(pagina, 3);

    // Page Down goes on past the first window's end, into the windows that follow.
    int anterior = numero();
    while (numero() <= 200) {
        QTest::keyClick(rejilla, Qt::Key_PageDown);
        ASSERT_GT(numero(), anterior);
        ASSERT_LE(numero() - anterior, 2 * pagina + 2);
        anterior = numero();
        ASSERT_EQ(filaVista(), tabla->Position());
    }
    EXPECT_GT(rejilla->model()->rowCount(), 50);
    EXPECT_EQ(barra->value(), barra->maximum() / 2); // neither end

    // Down on the last row held fetches the next window and moves one row.
    tabla->plat::DataSet::Last();
    const int ultimaDeVentana = numero();
    QTest::keyClick(rejilla, Qt::Key_Down);
    EXPECT_EQ(numero(), ultimaDeVentana + 1);
    EXPECT_EQ(filaVista(), tabla->Position());

    // Ctrl+End: the table's last row.
    QTest::keyClick(rejilla, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(numero(), 100000);
    EXPECT_TRUE(tabla->Eof());
    EXPECT_EQ(filaVista(), rejilla->model()->rowCount() - 1);
    EXPECT_EQ(barra->value(), barra->maximum());
    // Down there goes to a new row after the last (the grid edits); nothing is past the end, and
    // Esc leaves the last row as it was.
    QTest::keyClick(rejilla, Qt::Key_Down);
    EXPECT_EQ(tabla->State(), plat::DataSetState::Insert);
    QTest::keyClick(rejilla, Qt::Key_Escape);
    EXPECT_EQ(tabla->State(), plat::DataSetState::Browse);
    EXPECT_EQ(numero(), 100000);
    EXPECT_EQ(filaVista(), rejilla->model()->rowCount() - 1);

    // Page Up and Up from the first row held fetch the windows before.
    tabla->plat::DataSet::First();
    const int primeraDeVentana = numero();
    ASSERT_LT(primeraDeVentana, 100000);
    QTest::keyClick(rejilla, Qt::Key_PageUp);
    EXPECT_LT(numero(), primeraDeVentana);
    EXPECT_GE(numero(), primeraDeVentana - 2 * pagina - 2);
    EXPECT_EQ(filaVista(), tabla->Position());
    tabla->plat::DataSet::First();
    const int otraPrimera = numero();
    QTest::keyClick(rejilla, Qt::Key_Up);
    EXPECT_EQ(numero(), otraPrimera - 1);

    // Ctrl+Home: the first row, the bar at the top.
    QTest::keyClick(rejilla, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(numero(), 1);
    EXPECT_TRUE(tabla->Bof());
    EXPECT_EQ(barra->value(), barra->minimum());

    // The scroll bar: a line, a page, its ends, and the thumb let go near an end.
    barra->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(numero(), 2);
    barra->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(numero(), 3);
    barra->triggerAction(QAbstractSlider::SliderSingleStepSub);
    barra->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(numero(), 100000);
    barra->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(numero(), 1);
    rejillaSoltarBarra(*rejilla, 100, 71);
    EXPECT_EQ(numero(), 100000);
    EXPECT_EQ(barra->value(), barra->maximum());
    rejillaSoltarBarra(*rejilla, 100, 10);
    EXPECT_EQ(numero(), 1);
    EXPECT_EQ(barra->value(), barra->minimum());

    // The wheel moves the table, a few rows a notch.
    rejillaRueda(*rejilla, -120);
    EXPECT_EQ(numero(), 1 + QApplication::wheelScrollLines());
    rejillaRueda(*rejilla, 120);
    EXPECT_EQ(numero(), 1);
}

TEST_P(RejillaGui, ElPulgarSoltadoCercaDeUnExtremoVaAEse)
{
    crearPiezas(3000);
    montar();
    formulario.LoadedAll();
    mostrar();
    tabla->Open();
    enum Destino { Primera, Ultima, Ninguna };
    const struct
    {
        int maximo;
        int posicion;
        Destino destino;
    } casos[] = {
        {100, 71, Ultima}, {100, 70, Ninguna}, {100, 10, Primera}, {100, 11, Ninguna},
        {15, 10, Ultima},  {15, 9, Ninguna},   {9, 5, Ultima},     {9, 4, Ninguna},
        {100, 0, Primera}, {100, 100, Ultima},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(
            QStringLiteral("%1 de 0..%2").arg(caso.posicion).arg(caso.maximo).toStdString());
        ASSERT_TRUE(tabla->FindKey({1500}));
        rejillaSoltarBarra(*rejilla, caso.maximo, caso.posicion);
        switch (caso.destino) {
        case Primera:
            EXPECT_EQ(numero(), 1);
            break;
        case Ultima:
            EXPECT_EQ(numero(), 3000);
            break;
        case Ninguna:
            EXPECT_NE(numero(), 1);
            EXPECT_NE(numero(), 3000);
            EXPECT_FALSE(tabla->Bof());
            EXPECT_FALSE(tabla->Eof());
            break;
        }
        EXPECT_EQ(filaVista(), tabla->Position());
    }
}

TEST_P(RejillaGui, LasTeclasLleganAlManejadorDelFormulario)
{
    crearPiezas(200);
    montar();
    std::vector<std::pair<int, Qt::KeyboardModifiers>> recibidas;
    rejilla->SetOnKeyDown([&recibidas](TOKTDBGrid &, int &Key, Qt::KeyboardModifiers Shift) {
        if (Key != Qt::Key_Control)
            recibidas.emplace_back(Key, Shift & Qt::ControlModifier);
    });
    formulario.LoadedAll();
    mostrar();
    tabla->Open();

    QTest::keyClick(rejilla, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(numero(), 200);
    ASSERT_FALSE(recibidas.empty());
    EXPECT_EQ(recibidas.back(),
              std::make_pair(int(Qt::Key_End), Qt::KeyboardModifiers(Qt::ControlModifier)));
    // Home without Ctrl only reaches the form and the view (the first column of the row).
    QTest::keyClick(rejilla, Qt::Key_Home);
    EXPECT_EQ(numero(), 200);
    EXPECT_EQ(recibidas.back().first, int(Qt::Key_Home));
    QTest::keyClick(rejilla, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(numero(), 1);
    QTest::keyClick(rejilla, Qt::Key_End);
    EXPECT_EQ(numero(), 1);

    // Up and Down move the table and are consumed: the form's handler does not see them.
    recibidas.clear();
    rejilla->PulsarTecla(Qt::Key_Down); // the on-screen keypad's way
    EXPECT_EQ(numero(), 2);
    QTest::keyClick(rejilla, Qt::Key_Up);
    EXPECT_EQ(numero(), 1);
    EXPECT_TRUE(recibidas.empty());
    // Up on the first row is not consumed: it reaches the form.
    QTest::keyClick(rejilla, Qt::Key_Up);
    EXPECT_EQ(numero(), 1);
    EXPECT_EQ(recibidas.size(), 1u);

    // Up on a new row leaves it and comes back to the row it was inserted before.
    ASSERT_TRUE(tabla->FindKey({10}));
    tabla->Insert();
    ASSERT_EQ(tabla->State(), plat::DataSetState::Insert);
    QTest::keyClick(rejilla, Qt::Key_Up);
    EXPECT_EQ(tabla->State(), plat::DataSetState::Browse);
    EXPECT_EQ(numero(), 10);
    EXPECT_EQ(filaVista(), tabla->Position());

    // A handler that sets the key to 0 keeps it from the view.
    rejilla->SetOnKeyDown([](TOKTDBGrid &, int &Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_PageDown)
            Key = 0;
    });
    const int antes = numero();
    QTest::keyClick(rejilla, Qt::Key_PageDown);
    EXPECT_EQ(numero(), antes + 1); // only the plain step before the handler
}

TEST_P(RejillaGui, LaFilaActualSigueALaTablaYLaTablaAlUsuario)
{
    crearPiezas(300);
    montar();
    mostrar();
    tabla->Open();
    ASSERT_TRUE(tabla->FindKey({120}));
    EXPECT_EQ(filaVista(), tabla->Position());
    const QModelIndex actual = rejilla->currentIndex();
    EXPECT_EQ(rejilla->model()->data(actual.siblingAtColumn(0)).toString(), QStringLiteral("120"));
    EXPECT_TRUE(rejilla->selectionModel()->isSelected(actual));
    tabla->Next();
    EXPECT_EQ(numero(), 121);
    EXPECT_EQ(filaVista(), tabla->Position());

    // A click on another row moves the table there.
    const QModelIndex otra = rejilla->model()->index(tabla->Position() + 3, 1);
    rejilla->scrollTo(otra);
    QTest::mouseClick(rejilla->viewport(), Qt::LeftButton, {}, rejilla->visualRect(otra).center());
    EXPECT_EQ(tabla->Position(), otra.row());
    EXPECT_EQ(numero(), 124);

    // The indicator marks the current row and its state.
    EXPECT_EQ(rejilla->model()->headerData(otra.row(), Qt::Vertical).toString(),
              QStringLiteral("▶"));
    tabla->Edit();
    EXPECT_EQ(rejilla->model()->headerData(otra.row(), Qt::Vertical).toString(),
              QStringLiteral("I"));
    tabla->Cancel();
    EXPECT_EQ(rejilla->model()->headerData(otra.row() - 1, Qt::Vertical).toString(), QString());
}

TEST_P(RejillaGui, ColumnasTitulosYAnchos)
{
    crearPiezas(10);
    montar();
    mostrar();
    tabla->Open();
    ColumnasRejilla &columnas = rejilla->Columns();
    QAbstractItemModel &modelo = *rejilla->model();
    const auto columnaVista = [this](const char *campo) {
        return rejilla->Modelo().ColumnaVista(
            rejilla->Columns().PorCampo(QString::fromLatin1(campo)));
    };

    // One column per field, shown as the fields say.
    EXPECT_TRUE(columnas.PorDefecto());
    EXPECT_EQ(columnas.Count(), 7);
    EXPECT_EQ(modelo.columnCount(), 7);
    tabla->FieldByName(QStringLiteral("Notas"))->SetVisible(false);
    EXPECT_EQ(modelo.columnCount(), 6);
    EXPECT_FALSE(columnas.PorCampo(QStringLiteral("Notas"))->Visible());
    EXPECT_EQ(columnaVista("Notas"), -1);

    // A column's title, alignment, width and visibility; the user's width stays with it.
    ColumnaRejilla *nombre = columnas.PorCampo(QStringLiteral("Nombre"));
    nombre->SetTitleCaption(QStringLiteral("Denominación"));
    EXPECT_EQ(modelo.headerData(columnaVista("Nombre"), Qt::Horizontal).toString(),
              QStringLiteral("Denominación"));
    EXPECT_EQ(modelo.headerData(columnaVista("Cantidad"), Qt::Horizontal).toString(),
              QStringLiteral("Cantidad"));
    nombre->SetWidth(123);
    EXPECT_EQ(rejilla->columnWidth(columnaVista("Nombre")), 123);
    rejilla->horizontalHeader()->resizeSection(columnaVista("Nombre"), 150);
    EXPECT_EQ(nombre->Width(), 150);
    const QModelIndex cantidad = modelo.index(0, columnaVista("Cantidad"));
    EXPECT_TRUE(modelo.data(cantidad, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    EXPECT_EQ(modelo.data(cantidad).toString(), QStringLiteral("0,25"));
    columnas.PorCampo(QStringLiteral("Alta"))->SetVisible(false);
    EXPECT_EQ(modelo.columnCount(), 5);

    // Closed and opened again, the table finds its columns as they were.
    tabla->Close();
    EXPECT_EQ(modelo.columnCount(), 0);
    tabla->Open();
    EXPECT_EQ(modelo.columnCount(), 5);
    EXPECT_EQ(columnaVista("Alta"), -1);
    EXPECT_EQ(rejilla->columnWidth(columnaVista("Nombre")), 150);
    EXPECT_EQ(modelo.headerData(columnaVista("Nombre"), Qt::Horizontal).toString(),
              QStringLiteral("Denominación"));

    // Reading the data source gives the titles their columns' alignment unless the grid draws
    // lines between columns.
    ColumnaRejilla *columnaCantidad = columnas.PorCampo(QStringLiteral("Cantidad"));
    EXPECT_EQ(rejilla->DataSource(), fuente);
    EXPECT_FALSE(columnaCantidad->TitleAlignment() & Qt::AlignRight);
    rejilla->SetOptions(rejilla->Options() & ~OpcionesRejilla(OpcionRejilla::LineasColumnas));
    EXPECT_EQ(rejilla->DataSource(), fuente);
    EXPECT_TRUE(columnaCantidad->TitleAlignment() & Qt::AlignRight);

    // Columns of the caller's own, in its order; one bound to no field shows nothing.
    columnas.Clear();
    columnas.Add()->SetFieldName(QStringLiteral("Nombre"));
    columnas.Add()->SetFieldName(QStringLiteral("Numero"));
    columnas.Add()->SetFieldName(QStringLiteral("NoExiste"));
    EXPECT_FALSE(columnas.PorDefecto());
    ASSERT_EQ(modelo.columnCount(), 3);
    EXPECT_EQ(modelo.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(modelo.data(modelo.index(2, 1)).toString(), QStringLiteral("3"));
    EXPECT_EQ(modelo.data(modelo.index(2, 2)).toString(), QString());
    // A field hidden from the core model still shows in a column that names it.
    columnas.Add()->SetFieldName(QStringLiteral("Notas"));
    EXPECT_EQ(modelo.data(modelo.index(2, 3)).toString(), QStringLiteral("Nota 3"));
    // The fields of the columns: unbound columns give none, a "," stays after the last bound
    // one when an unbound column ends the grid.
    EXPECT_EQ(ListaCamposColumnasDBGrid(*rejilla), QStringLiteral("Nombre,Numero,Notas"));
    EXPECT_EQ(CampoDeColumnaDBGrid(*rejilla, QStringLiteral("numero")),
              tabla->FieldByName(QStringLiteral("Numero")));
    EXPECT_EQ(CampoDeColumnaDBGrid(*rejilla, QStringLiteral("NoExiste")), nullptr);
    columnas.Add()->SetFieldName(QStringLiteral("Otra"));
    EXPECT_EQ(ListaCamposColumnasDBGrid(*rejilla), QStringLiteral("Nombre,Numero,Notas,"));

    // Without editing in the options no cell is editable.
    EXPECT_TRUE(modelo.flags(modelo.index(0, 0)) & Qt::ItemIsEditable);
    rejilla->SetOptions(rejilla->Options() & ~OpcionesRejilla(OpcionRejilla::Edicion));
    EXPECT_FALSE(modelo.flags(modelo.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_P(RejillaGui, AlturaDeFila)
{
    crearPiezas(5);
    montar();
    mostrar();
    tabla->Open();
    QHeaderView *filas = rejilla->verticalHeader();
    const int porFuente =
        QFontMetrics(rejilla->font()).boundingRect(QStringLiteral("Wg")).height() + 4;
    EXPECT_EQ(filas->defaultSectionSize(), porFuente);

    rejilla->SetCustomRowHeight(8); // under 9: kept as it was
    EXPECT_EQ(rejilla->CustomRowHeight(), 20);
    rejilla->SetUseCustomRowHeight(true);
    EXPECT_EQ(filas->defaultSectionSize(), 20);
    rejilla->SetCustomRowHeight(31);
    for (int fila = 0; fila < 5; ++fila)
        EXPECT_EQ(filas->sectionSize(fila), 31);
    rejilla->SetUseCustomRowHeight(false);
    EXPECT_EQ(filas->defaultSectionSize(), porFuente);
    EXPECT_EQ(filas->sectionSize(4), porFuente);
}

TEST_P(RejillaGui, LaMultiSeleccionCargaTodasLasFilas)
{
    crearPiezas(200);
    montar();
    formulario.LoadedAll();
    mostrar();
    tabla->Open();
    ASSERT_FALSE(tabla->ModoTablaCompleta());
    ASSERT_TRUE(tabla->FindKey({120}));
    rejilla->Columns().PorCampo(QStringLiteral("Notas"))->SetVisible(false);

    rejilla->SetOptions(rejilla->Options() | OpcionRejilla::MultiSeleccion);
    EXPECT_TRUE(tabla->ModoTablaCompleta());
    EXPECT_EQ(tabla->RecordCount(), 200);
    EXPECT_EQ(numero(), 120);
    EXPECT_EQ(filaVista(), tabla->Position());
    EXPECT_FALSE(rejilla->Columns().PorCampo(QStringLiteral("Notas"))->Visible());
    EXPECT_EQ(rejilla->selectionMode(), QAbstractItemView::ExtendedSelection);

    // Shift+Down extends the selection; Ctrl+click adds a far row.
    QTest::keyClick(rejilla, Qt::Key_Down, Qt::ShiftModifier);
    const QModelIndex lejana = rejilla->model()->index(10, 0);
    rejilla->scrollTo(lejana);
    QTest::mouseClick(rejilla->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      rejilla->visualRect(lejana).center());
    const QList<QByteArray> marcas = rejilla->SelectedRows();
    ASSERT_EQ(marcas.size(), 3);
    tabla->GotoBookmark(marcas[0]);
    EXPECT_EQ(numero(), 11);
    tabla->GotoBookmark(marcas[2]);
    EXPECT_EQ(numero(), 121);
}

TEST_P(RejillaGui, ElMenuEmergenteDeUnaRejillaDeFormulario)
{
    crearPiezas(5);
    montar();
    auto *propio = new QMenu(rejilla);
    for (const char *texto : {"Uno", "Dos", "Tres"})
        propio->addAction(QString::fromLatin1(texto));
    rejilla->SetPopupMenu(propio);
    auto *otra = new TOKTDBGrid(&formulario);
    otra->SetName(QStringLiteral("Otra"));
    otra->SetDataSource(fuente);
    auto *enCodigo = new TOKTDBGrid();
    formulario.LoadedAll();
    mostrar();
    tabla->Open();

    const auto textos = [](const QMenu *menu) {
        QStringList t;
        for (const QAction *accion : menu->actions())
            t << (accion->isSeparator() ? QStringLiteral("-") : accion->text());
        return t;
    };
    EXPECT_EQ(textos(rejilla->PopupMenu()),
              (QStringList{"Exportar a Excel", "Preguntar a la IA", "-", "Uno", "Dos", "Tres"}));
    ASSERT_TRUE(otra->PopupMenu());
    EXPECT_EQ(textos(otra->PopupMenu()), (QStringList{"Exportar a Excel", "Preguntar a la IA"}));
    EXPECT_EQ(enCodigo->PopupMenu(), nullptr);
    delete enCodigo;

    // An item of a popup never opened on a grid does nothing.
    otra->PopupMenu()->actions().at(0)->trigger();
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_EQ(presentador->unanswered(), 0);

    // Opened on the grid, "Exportar a Excel" asks for the file, named after the grid.
    QString titulo;
    QString inicial;
    QString filtro;
    presentador->answerModal([&](QDialog &dialogo) {
        auto &archivo = static_cast<QFileDialog &>(dialogo);
        titulo = archivo.windowTitle();
        inicial = archivo.selectedFiles().value(0);
        filtro = archivo.selectedNameFilter();
        return int(QDialog::Rejected);
    });
    const QPoint donde = rejilla->viewport()->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, donde, rejilla->mapToGlobal(donde));
    QCoreApplication::sendEvent(rejilla->viewport(), &menu);
    ASSERT_TRUE(rejilla->PopupMenu()->isVisible());
    rejilla->PopupMenu()->actions().at(0)->trigger();
    rejilla->PopupMenu()->hide();
    EXPECT_EQ(titulo, QStringLiteral("Introducir el Nombre del Fichero de exportación"));
    EXPECT_TRUE(inicial.endsWith(QStringLiteral("/RejillaPiezas.xlsx"))) << inicial.toStdString();
    EXPECT_EQ(filtro, QStringLiteral("Archivos Excel (*.xlsx *.XLSX)"));
    EXPECT_TRUE(presentador->allAnswersUsed());
}

TEST_P(RejillaGui, SobreUnaConsultaPaginaComoUnaVistaCorriente)
{
    crearPiezas(300);
    auto *consulta = new TOKTQuery(&formulario);
    consulta->SetDatabaseName(QStringLiteral("OKTPDX"));
    consulta->SetSQL(QStringLiteral("SELECT Numero, Nombre FROM PIEZA WHERE Numero <= 200 "
                                    "ORDER BY Numero"));
    fuente = new TOKTDataSource(&formulario);
    fuente->SetDataSet(consulta);
    rejilla = new TOKTDBGrid(&formulario);
    rejilla->SetDataSource(fuente);
    formulario.LoadedAll();
    mostrar();
    consulta->Open();

    // The view's own scroll bar, and its own keys over all the rows the query holds.
    EXPECT_FALSE(rejilla->BarraTabla()->isVisible());
    EXPECT_EQ(rejilla->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    ASSERT_EQ(rejilla->model()->rowCount(), 200);
    QTest::keyClick(rejilla, Qt::Key_PageDown);
    EXPECT_GT(consulta->RecNo(), 2);
    EXPECT_EQ(consulta->Position(), filaVista());
    QTest::keyClick(rejilla, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(consulta->RecNo(), 200);
    QTest::keyClick(rejilla, Qt::Key_Up);
    EXPECT_EQ(consulta->RecNo(), 199);

    // Put over a table later, the grid takes the table's scroll bar.
    TOKTDBGrid *sobreConsulta = rejilla;
    montar(); // a table, its data source (and a grid of its own, not shown)
    sobreConsulta->SetDataSource(fuente);
    tabla->Open();
    EXPECT_TRUE(sobreConsulta->BarraTabla()->isVisible());
    EXPECT_EQ(sobreConsulta->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(sobreConsulta->model()->rowCount(), 50);
}

// OnDrawColumnCell paints over every cell the grid drew, with the data set's fields reading the
// painted row and the column's index among the grid's columns; the data set stays where it was.
TEST_P(RejillaGui, DibujarCeldaConLosCamposDeLaFilaPintada)
{
    crearPiezas(5);
    montar();
    formulario.LoadedAll();
    tabla->Open();
    tabla->Last();
    QMap<QString, int> pintadas; // "Pieza n" -> DataCol
    rejilla->SetOnDrawColumnCell([&](TOKTDBGrid &, QPainter &lienzo, const QRect &celda,
                                     int columna, ColumnaRejilla &Column, QStyle::State) {
        if (Column.FieldName() != QLatin1String("Nombre"))
            return;
        pintadas.insert(Column.Field()->AsString(), columna);
        lienzo.fillRect(celda, Qt::green);
    });
    mostrar();
    const QImage imagen = rejilla->viewport()->grab().toImage();
    EXPECT_EQ(pintadas.keys(),
              QStringList({"Pieza 1", "Pieza 2", "Pieza 3", "Pieza 4", "Pieza 5"}));
    for (int columna : pintadas.values())
        EXPECT_EQ(columna, rejilla->Columns().PorCampo(QStringLiteral("Nombre"))->Index());
    const int vista = rejilla->Modelo().ColumnaVista(rejilla->Columns().PorCampo("Nombre"));
    const QRect celda = rejilla->visualRect(rejilla->model()->index(1, vista));
    EXPECT_EQ(QColor(imagen.pixel(celda.center())), QColor(Qt::green));
    EXPECT_EQ(numero(), 5);
}

// The on-screen keypad's keys reach an open cell editor as typed keys would, and move the table
// when no cell is being edited.
TEST_P(RejillaGui, ElTecladoEnPantallaEscribeEnLaCeldaAbierta)
{
    crearPiezas(3);
    montar();
    formulario.LoadedAll();
    mostrar();
    tabla->Open();
    int nombre = -1;
    for (int c = 0; c < rejilla->model()->columnCount(); ++c) {
        if (rejilla->Modelo().Columna(c)->FieldName() == QLatin1String("Nombre"))
            nombre = c;
    }
    ASSERT_GE(nombre, 0);
    const QModelIndex celda = rejilla->model()->index(0, nombre);
    rejilla->setCurrentIndex(celda);
    rejilla->edit(celda);
    auto *editor = rejilla->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    for (const int tecla : {int(Qt::Key_A), int(Qt::Key_7)})
        rejilla->PulsarTecla(tecla);
    rejilla->PulsarTecla(Qt::Key_B, Qt::ShiftModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("a7B"));
    EXPECT_EQ(numero(), 1);
}

// An editable grid takes rows as a data grid does, from real keys sent where the keyboard sends
// them (the focused control: the grid, or the cell editor once a cell is open).
class RejillaEdicionGui : public RejillaGui
{
protected:
    void SetUp() override
    {
        RejillaGui::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        crearPiezas(3);
        montar();
        tabla->SetOnNewRecord([this](plat::DataSet &ds) {
            ds.FieldByName(QStringLiteral("Numero"))->SetAsInteger(maximo() + 1);
            ds.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Nueva"));
        });
        for (const char *campo : {"Numero", "Nombre", "Cantidad"})
            rejilla->Columns().Add()->SetFieldName(QString::fromLatin1(campo));
        mostrar();
        tabla->Open();
        QApplication::setActiveWindow(rejilla);
        rejilla->setFocus();
        QCoreApplication::processEvents();
    }

    QWidget *foco() const
    {
        QWidget *w = QApplication::focusWidget();
        return w ? w : rejilla;
    }
    void tecla(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(foco(), Qt::Key(key), mods);
    }
    void escribir(const char *texto)
    {
        for (const char *c = texto; *c; ++c)
            QTest::keyClick(foco(), *c);
    }
    QLineEdit *editor() const
    {
        auto *linea = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return linea && linea->parentWidget() == rejilla->viewport() && linea->isVisible()
                   ? linea
                   : nullptr;
    }
    QString texto(const char *campo) const
    {
        return tabla->FieldByName(QString::fromLatin1(campo))->AsString();
    }
    int filas()
    {
        return int(
            db->execute(QStringLiteral("SELECT COUNT(*) FROM PIEZA")).value(0, 0).toLongLong());
    }
    int maximo()
    {
        return int(
            db->execute(QStringLiteral("SELECT MAX(Numero) FROM PIEZA")).value(0, 0).toLongLong());
    }
};
INSTANTIATE_FOR_ENGINES(RejillaEdicionGui);

TEST_P(RejillaEdicionGui, AbajoIntroYEscapeAgreganYCancelanFilas)
{
    ASSERT_EQ(QApplication::focusWidget(), rejilla);
    tabla->Last();
    // Down on the last row appends one, which the table's OnNewRecord fills.
    tecla(Qt::Key_Down);
    ASSERT_EQ(tabla->State(), plat::DataSetState::Insert);
    EXPECT_EQ(texto("Numero"), QStringLiteral("4"));
    EXPECT_EQ(rejilla->model()->rowCount(), 4);
    EXPECT_EQ(rejilla->currentIndex().row(), 3);
    // Down on it again stays: nobody wrote in it.
    tecla(Qt::Key_Down);
    EXPECT_EQ(tabla->State(), plat::DataSetState::Insert);
    EXPECT_EQ(rejilla->model()->rowCount(), 4);
    // Esc cancels it: the untouched row disappears, nothing was written.
    tecla(Qt::Key_Escape);
    EXPECT_EQ(tabla->State(), plat::DataSetState::Browse);
    EXPECT_EQ(rejilla->model()->rowCount(), 3);
    EXPECT_EQ(filas(), 3);

    // A character opens the current cell with it; Return writes the cell and goes on.
    tecla(Qt::Key_Down);
    rejilla->setCurrentIndex(rejilla->model()->index(3, 1));
    escribir("Eje");
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("Eje"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(texto("Nombre"), QStringLiteral("Eje"));
    EXPECT_EQ(rejilla->currentIndex(), rejilla->model()->index(3, 2));
    EXPECT_EQ(tabla->State(), plat::DataSetState::Insert); // the cell, not the row
    // A decimal point in a decimal cell is read as the comma.
    escribir("2.5");
    EXPECT_EQ(editor()->text(), QStringLiteral("2.5"));
    // Return on the last cell of the last row posts the row and appends the next.
    tecla(Qt::Key_Return);
    EXPECT_EQ(filas(), 4);
    EXPECT_EQ(db->execute(QStringLiteral("SELECT Cantidad FROM PIEZA WHERE Numero = 4"))
                  .value(0, 0)
                  .toDouble(),
              2.5);
    ASSERT_EQ(tabla->State(), plat::DataSetState::Insert);
    EXPECT_EQ(texto("Numero"), QStringLiteral("5"));
    EXPECT_EQ(rejilla->currentIndex(), rejilla->model()->index(4, 0));

    // Esc in an open cell of a new row cancels the row.
    rejilla->setCurrentIndex(rejilla->model()->index(4, 1));
    escribir("Tuerca");
    tecla(Qt::Key_Escape);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(tabla->State(), plat::DataSetState::Browse);
    EXPECT_EQ(rejilla->model()->rowCount(), 4);
    EXPECT_EQ(filas(), 4);

    // Insert puts a row before the current one; Down from a written cell posts it first.
    tabla->First();
    tecla(Qt::Key_Insert);
    ASSERT_EQ(tabla->State(), plat::DataSetState::Insert);
    EXPECT_EQ(tabla->Position(), 0);
    rejilla->setCurrentIndex(rejilla->model()->index(0, 1));
    escribir("Arandela");
    tecla(Qt::Key_Down);
    EXPECT_EQ(tabla->State(), plat::DataSetState::Browse);
    EXPECT_EQ(db->execute(QStringLiteral("SELECT Nombre FROM PIEZA WHERE Numero = 5"))
                  .value(0, 0)
                  .toString(),
              QStringLiteral("Arandela"));
}

// A text the field refuses is told and stays in the open cell; Esc then leaves the row as it was.
TEST_P(RejillaEdicionGui, UnTextoRechazadoSigueEnLaCelda)
{
    rejilla->setCurrentIndex(rejilla->model()->index(1, 2));
    escribir("abc");
    tecla(Qt::Key_Return);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("abc"));
    EXPECT_EQ(rejilla->currentIndex(), rejilla->model()->index(1, 2));
    EXPECT_FALSE(presentador->texts().filter(QStringLiteral("abc")).isEmpty());
    tecla(Qt::Key_Escape);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(tabla->State(), plat::DataSetState::Browse);
    EXPECT_EQ(db->execute(QStringLiteral("SELECT Cantidad FROM PIEZA WHERE Numero = 2"))
                  .value(0, 0)
                  .toDouble(),
              0.5);
}

// Without editing in the options the grid keeps to browsing: no row appended, no cell opened.
TEST_P(RejillaEdicionGui, UnaRejillaDeSoloLecturaNoTomaFilas)
{
    rejilla->SetOptions(TOKTDBGrid::kOpcionesPorDefecto & ~OpcionesRejilla(OpcionRejilla::Edicion));
    tabla->Last();
    for (const int key : {int(Qt::Key_Down), int(Qt::Key_Insert), int(Qt::Key_Return)})
        tecla(key);
    escribir("x");
    EXPECT_EQ(tabla->State(), plat::DataSetState::Browse);
    EXPECT_EQ(rejilla->model()->rowCount(), 3);
    EXPECT_EQ(editor(), nullptr);
}

// A double click opens the cell under the mouse with its text; Esc closes it and leaves the row
// as it was.
TEST_P(RejillaEdicionGui, DobleClicAbreLaCelda)
{
    const QModelIndex celda = rejilla->model()->index(1, 1);
    // A double click as the mouse makes it: a click, then the second press.
    QTest::mouseClick(rejilla->viewport(), Qt::LeftButton, {}, rejilla->visualRect(celda).center());
    QTest::mouseDClick(rejilla->viewport(), Qt::LeftButton, {},
                       rejilla->visualRect(celda).center());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("Pieza 2"));
    EXPECT_EQ(rejilla->currentIndex(), celda);
    tecla(Qt::Key_Escape);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(tabla->State(), plat::DataSetState::Browse);
    EXPECT_EQ(texto("Nombre"), QStringLiteral("Pieza 2"));
}
