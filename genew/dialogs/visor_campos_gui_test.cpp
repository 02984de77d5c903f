// The field viewer in each of its modes, driven through the scripted presenter: captions,
// buttons, editing, names as shown, heights, the keys that close it, rows that cannot be
// selected, the first column's width, the checks of "&Grabar", the look-ups of a double click
// and the memo texts; and the record editor's text in and out, values holding the characters
// that older texts used as separators.
#include "common/valores_servicios.h"
#include "dialogs/editor_textos.h"
#include "dialogs/visor_campos.h"
#include "dialogs/visores_registro.h"
#include "services/geneinic.h"
#include "services/manejadores_estandar.h"
#include "services/seleccion_opciones.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace visor_campos_gui_test {

// A value that holds every character older record texts used as a separator.
const QString kValorDificil = QStringLiteral("a·bÿc=d|e\\f\r\nsegunda línea\nfin");

// A viewer in Modo with the rows (name, value) given.
std::unique_ptr<TfGENEVLIS> visor(const char *modo, const QList<std::pair<QString, QString>> &filas)
{
    ModoVisorCampos() = QString::fromLatin1(modo);
    auto v = std::make_unique<TfGENEVLIS>();
    v->PrepararRejilla(int(filas.size()));
    for (int i = 0; i < filas.size(); ++i)
        v->AsignarFila(i + 1, filas.at(i).first, filas.at(i).second);
    return v;
}

class VisorCampos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PosicionVisorCampos() = {};
        guardadas = HerramientasManejadores();
    }
    void TearDown() override
    {
        HerramientasManejadores() = guardadas;
        PosicionVisorCampos() = {};
    }

    GuardaValoresServicios valores;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    HerramientasManejadoresEstandar guardadas;
};

} // namespace visor_campos_gui_test

using namespace visor_campos_gui_test;

TEST_F(VisorCampos, CadaModoConSuTituloBotonesYEdicion)
{
    struct Caso
    {
        const char *modo;
        const char *opciones;
        const char *titulo;
        bool botones;
        bool editable;
        int anchoNombres;
        const char *nombreMostrado; // of CodigoArticulo
    };
    const Caso casos[] = {
        {"VisorCampos", "", "Visor de Campos", false, false, 150, "C.Articulo"},
        {"VisorCamposUsuario", "", "Introducción de Campos de Usuario", true, true, 150,
         "C.Articulo"},
        {"VisorAgregarDatos", "", "Mi título", true, true, 150, "C.Articulo"},
        {"VisorInstrucciones", "", "Mi título", true, true, 200, "Codigo Articulo"},
        {"VisorAgregarDatos", "RespetarNombresCampos", "Mi título", true, true, 150,
         "CodigoArticulo"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.modo);
        auto v = visor(caso.modo, {{QStringLiteral("CodigoArticulo"), QStringLiteral("A1")},
                                   {QStringLiteral("Descripcion"), kValorDificil}});
        v->setWindowTitle(QStringLiteral("Mi título"));
        v->Opciones = QString::fromLatin1(caso.opciones);
        const int anchoInicial = v->width();
        presentador->answerModal([&](QDialog &) {
            EXPECT_EQ(v->windowTitle(), QString::fromUtf8(caso.titulo));
            EXPECT_EQ(!v->PanelControl->isHidden(), caso.botones);
            EXPECT_EQ(v->StringGrid->item(1, 1)->flags().testFlag(Qt::ItemIsEditable),
                      caso.editable);
            EXPECT_EQ(v->StringGrid->columnWidth(0), caso.anchoNombres);
            EXPECT_EQ(v->width(), anchoInicial + caso.anchoNombres - 150);
            EXPECT_EQ(v->NombreMostrado(v->NombreFila(1)), QString::fromUtf8(caso.nombreMostrado));
            EXPECT_EQ(v->NombreFila(0), QStringLiteral("      Campo"));
            // Three rows of 17 pixels, the borders and, with buttons, their panel.
            EXPECT_EQ(v->MaxHeight, 3 * 17 + v->BordersHeight +
                                        (caso.botones ? TfGENEVLIS::kAltoPanelControl : 0));
            EXPECT_EQ(v->StringGrid->currentRow(), 1);
            EXPECT_EQ(v->StringGrid->currentColumn(), 1);
            // The value is kept whole; the grid shows it on one line.
            EXPECT_EQ(v->ValorFila(2), kValorDificil);
            EXPECT_EQ(v->StringGrid->item(2, 1)->text(),
                      QStringLiteral("a·bÿc=d|e\\f segunda línea fin"));
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(v->MostrarModal(), int(QDialog::Accepted));
    }
}

// More rows than the screen's height less 100 take: the viewer is 20 rows high and scrolls.
TEST_F(VisorCampos, MuchasFilasLimitanLaAltura)
{
    QList<std::pair<QString, QString>> filas;
    for (int i = 0; i < 200; ++i)
        filas.append({QStringLiteral("Campo%1").arg(i), QString::number(i)});
    auto v = visor("VisorCampos", filas);
    presentador->answerModal([&](QDialog &) { return int(QDialog::Rejected); });
    v->MostrarModal();
    EXPECT_EQ(v->MaxHeight, v->BordersHeight + 20 * 16 + 20);
    EXPECT_EQ(v->height(), v->MaxHeight);
    // A taller size is cut back.
    v->resize(v->width(), v->MaxHeight + 100);
    v->FormResize();
    EXPECT_EQ(v->height(), v->MaxHeight);
}

TEST_F(VisorCampos, TeclasQueLoCierran)
{
    struct Caso
    {
        const char *modo;
        int tecla;
        Qt::KeyboardModifiers mods;
        bool cierra;
    };
    const Qt::KeyboardModifiers ctrlPad = Qt::ControlModifier | Qt::KeypadModifier;
    const Caso casos[] = {
        {"VisorCampos", Qt::Key_Escape, Qt::NoModifier, true},
        {"VisorCamposUsuario", Qt::Key_Escape, Qt::NoModifier, true},
        {"VisorAgregarDatos", Qt::Key_Escape, Qt::NoModifier, true},
        {"VisorInstrucciones", Qt::Key_Escape, Qt::NoModifier, true},
        // The key that opened the view closes it again.
        {"VisorCampos", Qt::Key_Z, Qt::ControlModifier, true},
        {"VisorAgregarDatos", Qt::Key_Z, Qt::ControlModifier, false},
        {"VisorCamposUsuario", Qt::Key_Plus, ctrlPad, true},
        {"VisorAgregarDatos", Qt::Key_Plus, ctrlPad, true},
        {"VisorCampos", Qt::Key_Plus, ctrlPad, false},
        {"VisorCamposUsuario", Qt::Key_Plus, Qt::ControlModifier, false}, // not the pad's "+"
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.modo) + " " + std::to_string(caso.tecla));
        auto v = visor(caso.modo, {{QStringLiteral("Codigo"), QStringLiteral("1")}});
        QSignalSpy cerrado(v.get(), &QDialog::rejected);
        int tecla = caso.tecla;
        v->FormKeyDown(tecla, caso.mods);
        EXPECT_EQ(cerrado.count(), caso.cierra ? 1 : 0);
        EXPECT_EQ(tecla == 0, caso.cierra);
    }

    // The same through the keyboard on the shown viewer, whose grid has the focus.
    auto v = visor("VisorCampos", {{QStringLiteral("Codigo"), QStringLiteral("1")}});
    presentador->answerModal([&](QDialog &) {
        v->show();
        v->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v.get()));
        v->StringGrid->setFocus();
        QTest::keyClick(v->StringGrid, Qt::Key_Z, Qt::ControlModifier);
        return v->result();
    });
    EXPECT_EQ(v->MostrarModal(), int(QDialog::Rejected));
    EXPECT_TRUE(v->isHidden());
}

// Fixed rows and rows marked "(*)" cannot be selected nor edited, and the cursor steps over them.
TEST_F(VisorCampos, FilasNoSeleccionables)
{
    auto v = visor("VisorAgregarDatos", {{QStringLiteral("Serie"), QStringLiteral("A")},
                                         {QStringLiteral("Numero"), QStringLiteral("7")},
                                         {QStringLiteral("Total(*)"), QStringLiteral("12")},
                                         {QStringLiteral("Notas"), QStringLiteral("x")}});
    v->SetFixedRows(3);
    presentador->answerModal([&](QDialog &) {
        for (int fila = 0; fila < v->RowCount(); ++fila) {
            const bool seleccionable = fila == 4;
            EXPECT_EQ(v->StringGridSelectCell(1, fila), seleccionable) << fila;
            EXPECT_EQ(v->StringGrid->item(fila, 1)->flags().testFlag(Qt::ItemIsEnabled),
                      seleccionable)
                << fila;
        }
        EXPECT_EQ(v->StringGrid->currentRow(), 4);
        QTest::keyClick(v->StringGrid, Qt::Key_Up);
        EXPECT_EQ(v->StringGrid->currentRow(), 4);
        return int(QDialog::Rejected);
    });
    v->MostrarModal();
}

TEST_F(VisorCampos, AnchoDeLaPrimeraColumna)
{
    auto v =
        visor("VisorAgregarDatos",
              {{QStringLiteral("Codigo"), QString()},
               {QStringLiteral("NumeroDeOrdenDeFabricacionPrevistaParaLaEntrega"), QString()}});
    v->Opciones = QStringLiteral("RespetarNombresCampos");
    presentador->answerModal([&](QDialog &) {
        // A click without moving, and a drag that does not start on the column's edge, change
        // nothing; a drag from the edge moves it.
        v->StringGridMouseDown(40);
        v->StringGridMouseUp(40);
        v->StringGridMouseDown(40);
        v->StringGridMouseUp(90);
        EXPECT_EQ(v->StringGrid->columnWidth(0), 150);
        v->StringGridMouseDown(150);
        v->StringGridMouseUp(150);
        EXPECT_EQ(v->StringGrid->columnWidth(0), 150);
        v->StringGridMouseDown(149);
        v->StringGridMouseUp(129);
        EXPECT_EQ(v->StringGrid->columnWidth(0), 130);

        // The fit button widens the column to the longest name shown, and the form with it.
        const int anchoForm = v->width();
        const QString largo = v->NombreMostrado(v->NombreFila(2));
        const int esperado = QFontMetrics(v->StringGrid->font()).horizontalAdvance(largo) + 8;
        EXPECT_GT(esperado, 130);
        v->pbAjustar_AutoClick();
        EXPECT_EQ(v->StringGrid->columnWidth(0), esperado);
        EXPECT_EQ(v->width(), anchoForm + esperado - 130);
        v->pbAjustar_AutoClick();
        EXPECT_EQ(v->StringGrid->columnWidth(0), esperado);
        return int(QDialog::Rejected);
    });
    v->MostrarModal();
}

// Shown on the screen, the values take the width the names leave, the title "Valor" too, and
// keep it as the viewer is resized: the grid's size is known only once the viewer is laid out.
TEST_F(VisorCampos, LosValoresSeVenAlMostrarse)
{
    for (const char *modo : {"VisorCampos", "VisorCamposUsuario"}) {
        SCOPED_TRACE(modo);
        auto v = visor(modo, {{QStringLiteral("CodigoOperario"), QStringLiteral("7")},
                              {QStringLiteral("CodigoProceso"), QStringLiteral("TORNO")}});
        v->FormShow();
        v->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
        const auto valoresVisibles = [&v] {
            QTableWidget &rejilla = *v->StringGrid;
            const int ancho = rejilla.viewport()->width();
            EXPECT_GT(rejilla.columnWidth(1), ancho / 3);
            EXPECT_EQ(rejilla.columnWidth(0) + rejilla.columnWidth(1), ancho);
            for (int fila : {0, 1, 2})
                EXPECT_TRUE(rejilla.viewport()->rect().contains(
                    rejilla.visualRect(rejilla.model()->index(fila, 1)).center()))
                    << fila;
        };
        valoresVisibles();
        EXPECT_EQ(v->StringGrid->item(0, 1)->text(), QStringLiteral("Valor"));
        EXPECT_EQ(v->StringGrid->item(2, 1)->text(), QStringLiteral("TORNO"));
        v->resize(v->width() + 120, v->height());
        QCoreApplication::processEvents();
        valoresVisibles();
        v->hide();
    }
}

// The check of "&Grabar": fixed lists without regard to case, an empty value only when the list
// has one; a trailing comma of a multiple choice is removed; "NoValidar" passes; every row is
// checked and the viewer stays open while any fails.
TEST_F(VisorCampos, ComprobacionAlGrabar)
{
    struct Caso
    {
        const char *lista;
        const char *valor;
        bool pasa;
    };
    const Caso casos[] = {
        {"SI/NO", "si", true},     {"SI/NO", "NO", true},     {"SI/NO", "", false},
        {"SI//NO", "", true},      {"SI/NO", "QUIZA", false}, {"Sí/No", "SÍ", true},
        {"SI/NO", "SI/NO", false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.lista + std::string(" ") + caso.valor);
        presentador->clear();
        auto v = visor("VisorAgregarDatos",
                       {{QStringLiteral("EstadoPedido"), QString::fromUtf8(caso.valor)},
                        {QStringLiteral("Familias"), QStringLiteral("A,B,")}});
        v->ListaTablasConexion = {QStringLiteral("?EstadoPedido>EstadoPedido>") +
                                      QString::fromUtf8(caso.lista) + QStringLiteral(">PEDIDO"),
                                  QStringLiteral("FAMILIA>Familias>>Multiseleccion,NoValidar")};
        QSignalSpy aceptado(v.get(), &QDialog::accepted);
        v->pbGrabarClick();
        EXPECT_EQ(aceptado.count(), caso.pasa ? 1 : 0);
        EXPECT_EQ(v->ValorFila(2), QStringLiteral("A,B"));
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        if (caso.pasa)
            EXPECT_TRUE(avisos.isEmpty());
        else
            EXPECT_EQ(avisos, QStringList{QStringLiteral(
                                  "¡El valor para el campo Estado Pedido es incorrecto!")});
    }

    // Two failing rows give two warnings; other modes never check.
    presentador->clear();
    auto v = visor("VisorAgregarDatos", {{QStringLiteral("Uno"), QStringLiteral("x")},
                                         {QStringLiteral("Dos"), QString()}});
    v->ListaTablasConexion = {QStringLiteral("?Uno>Uno>A/B>"), QStringLiteral("?Dos>Dos>A/B>")};
    EXPECT_FALSE(v->ValidarDatos());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 2);
    ModoVisorCampos() = QStringLiteral("VisorCamposUsuario");
    EXPECT_TRUE(v->ValidarDatos());
}

// A double click (or F2) on a fixed list opens the option picker; on a look-up, the search,
// whose choice replaces the value or, with "Multiseleccion", is added after a comma; a cancel
// leaves the value as it was.
TEST_F(VisorCampos, DobleClicEnListasYBusquedas)
{
    auto v = visor("VisorAgregarDatos", {{QStringLiteral("EstadoPedido"), QStringLiteral("SI")},
                                         {QStringLiteral("Familias"), QString()},
                                         {QStringLiteral("Cliente"), QStringLiteral("C0")}});
    v->ListaTablasConexion = {QStringLiteral("?EstadoPedido>EstadoPedido>SI/NO/TAL VEZ>"),
                              QStringLiteral("FAMILIA>Familias>>Multiseleccion"),
                              QStringLiteral("CLIENTE>Cliente>>")};
    QStringList buscadas;
    QList<QVariant> respuestas = {QStringLiteral("F1"), QVariantList{QStringLiteral("F2"), 9},
                                  QVariant(), QStringLiteral("C7")};
    HerramientasManejadores().BuscarDatos = [&](const QString &tabla, const QString &) {
        buscadas.append(tabla);
        return respuestas.takeFirst();
    };
    presentador->answerModal([&](QDialog &d) {
        auto &picker = dynamic_cast<TfGENESELE &>(d);
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Selección de Estado Pedido"));
        EXPECT_EQ(picker.ListBox1->count(), 3);
        picker.ListBox1->setCurrentRow(2);
        picker.ListBox1->item(2)->setSelected(true);
        return int(QDialog::Accepted);
    });
    v->StringGrid->setCurrentCell(1, 1);
    int f2 = Qt::Key_F2;
    v->FormKeyDown(f2, Qt::NoModifier);
    EXPECT_EQ(f2, 0);
    EXPECT_EQ(v->ValorFila(1), QStringLiteral("TAL VEZ"));
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    v->StringGridDblClick();
    EXPECT_EQ(v->ValorFila(1), QStringLiteral("TAL VEZ"));

    v->StringGrid->setCurrentCell(2, 1);
    v->StringGridDblClick();
    v->StringGridDblClick();
    v->StringGridDblClick(); // cancelled
    EXPECT_EQ(v->ValorFila(2), QStringLiteral("F1,F2"));
    v->StringGrid->setCurrentCell(3, 1);
    v->StringGridDblClick();
    EXPECT_EQ(v->ValorFila(3), QStringLiteral("C7"));
    EXPECT_EQ(buscadas, (QStringList{QStringLiteral("FAMILIA"), QStringLiteral("FAMILIA"),
                                     QStringLiteral("FAMILIA"), QStringLiteral("CLIENTE")}));
}

// Each memo opens the text editor on its own text; the edited text, with every character, is
// the row's value, and a second edit starts from the first.
TEST_F(VisorCampos, TextosDeMemoEnElEditor)
{
    for (const char *modo : {"VisorCampos", "VisorAgregarDatos"}) {
        SCOPED_TRACE(modo);
        auto v = visor(modo, {{QStringLiteral("NotasInternas"), QStringLiteral("uno\r\ndos")},
                              {QStringLiteral("Observaciones"), kValorDificil}});
        v->AgregarCampoMemo(QStringLiteral("NotasInternas"), QStringLiteral("uno\r\ndos"));
        v->AgregarCampoMemo(QStringLiteral("Observaciones"), kValorDificil);
        EXPECT_FALSE(v->StringGrid->item(2, 1)->flags().testFlag(Qt::ItemIsEditable));
        QStringList titulos, textos;
        const auto editar = [&](const QString &nuevo) {
            presentador->answerModal([&, nuevo](QDialog &d) {
                auto &editor = dynamic_cast<TfGENETEXT &>(d);
                titulos.append(editor.windowTitle());
                textos.append(editor.Memo1->toPlainText());
                editor.Memo1->setPlainText(nuevo);
                return int(QDialog::Accepted);
            });
        };
        editar(QStringLiteral("cambiado·ÿ=|\ny más"));
        v->StringGrid->setCurrentCell(2, 1);
        v->StringGridDblClick();
        editar(QStringLiteral("otra vez"));
        v->StringGridDblClick();
        editar(QStringLiteral("tres"));
        v->StringGrid->setCurrentCell(1, 1);
        v->StringGridDblClick();
        EXPECT_EQ(titulos, (QStringList{QStringLiteral("Contenido del Campo: Observaciones"),
                                        QStringLiteral("Contenido del Campo: Observaciones"),
                                        QStringLiteral("Contenido del Campo: N.Internas")}));
        QString dificil = kValorDificil;
        dificil.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        EXPECT_EQ(textos, (QStringList{dificil, QStringLiteral("cambiado·ÿ=|\ny más"),
                                       QStringLiteral("uno\ndos")}));
        EXPECT_EQ(v->ValorFila(2), QStringLiteral("otra vez"));
        EXPECT_EQ(v->ValorFila(1), QStringLiteral("tres"));
        EXPECT_EQ(v->TextoCampoMemo(QStringLiteral("Observaciones")), QStringLiteral("otra vez"));
    }
}

// A cell edited in place takes the typed text; an edit that gives back what was shown keeps a
// value with line breaks whole.
TEST_F(VisorCampos, EdicionEnLaCelda)
{
    auto v = visor("VisorAgregarDatos", {{QStringLiteral("Texto"), QStringLiteral("a\r\nb")}});
    QTableWidgetItem *celda = v->StringGrid->item(1, 1);
    celda->setData(Qt::EditRole, QStringLiteral("a b"));
    EXPECT_EQ(v->ValorFila(1), QStringLiteral("a\r\nb"));
    celda->setData(Qt::EditRole, QStringLiteral("a·b=c|ÿ"));
    EXPECT_EQ(v->ValorFila(1), QStringLiteral("a·b=c|ÿ"));
}

TEST(ValorMemoEnLinea, IdaYVuelta)
{
    struct Caso
    {
        const char *valor;
        const char *linea;
    };
    const Caso casos[] = {
        {"", ""},
        {"plano", "plano"},
        {"a\r\nb", "a\\nb"},
        {"a\nb\rc", "a\\nb\\nc"},
        {"ruta\\n", "ruta\\\\n"},
        {"·ÿ=|", "·ÿ=|"},
        {"\\", "\\\\"},
    };
    for (const Caso &caso : casos) {
        const QString valor = QString::fromUtf8(caso.valor);
        EXPECT_EQ(ValorMemoEnLinea(valor), QString::fromUtf8(caso.linea)) << caso.valor;
        QString normal = valor;
        normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        normal.replace(u'\n', QLatin1String("\r\n"));
        EXPECT_EQ(ValorMemoDeLinea(ValorMemoEnLinea(valor)), normal) << caso.valor;
    }
    // A lone backslash before another character stays as it is.
    EXPECT_EQ(ValorMemoDeLinea(QStringLiteral("C:\\datos")), QStringLiteral("C:\\datos"));
}

// The record editor: one row per definition, missing data lines empty, a time of day shown as
// such, memo values whole in and out, and "name=value" lines back on "&Grabar".
TEST_F(VisorCampos, EditorDeRegistroDeTexto)
{
    const QString parametros =
        QStringLiteral("Titulo=Datos del envío\r\nOpciones=RespetarNombresCampos\r\n"
                       "DefinicionCampos=Nombre,ftString,40;HoraInicio,ftDateTime,0;Notas,ftMemo,0;"
                       "Estado,ftString,2,,,SI/NO;Resto,ftString,10\r\n");
    const QString datos = QStringLiteral("Juan=el|de·aquí\r\n30/12/1899 9:05:03\r\n") +
                          ValorMemoEnLinea(kValorDificil);
    // Every line break of a memo comes back as CR LF.
    QString dificil = kValorDificil;
    dificil.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(u'\n', QLatin1String("\r\n"));
    presentador->answerModal([&](QDialog &d) {
        auto &v = dynamic_cast<TfGENEVLIS &>(d);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Datos del envío"));
        EXPECT_EQ(v.Opciones, QStringLiteral("RespetarNombresCampos"));
        EXPECT_EQ(v.RowCount(), 6);
        EXPECT_EQ(v.ValorFila(1), QStringLiteral("Juan=el|de·aquí"));
        EXPECT_EQ(v.ValorFila(2), QStringLiteral("9:05:03"));
        EXPECT_EQ(v.ValorFila(3), dificil);
        EXPECT_EQ(v.TextoCampoMemo(QStringLiteral("Notas")), dificil);
        EXPECT_EQ(v.ValorFila(4), QString());
        EXPECT_EQ(v.ValorFila(5), QString());
        EXPECT_EQ(v.ListaTablasConexion, QStringList{QStringLiteral("?Estado>Estado>SI/NO>")});
        v.SetValorFila(4, QStringLiteral("no"));
        v.pbGrabarClick();
        return v.result();
    });
    const QString resultado = MantenimientoRegistro(parametros, datos);
    EXPECT_EQ(resultado, QStringLiteral("Nombre=Juan=el|de·aquí\r\nHoraInicio=9:05:03\r\nNotas=") +
                             ValorMemoEnLinea(kValorDificil) +
                             QStringLiteral("\r\nEstado=no\r\nResto=\r\n"));
    EXPECT_EQ(ValorMemoDeLinea(ValorMemoEnLinea(kValorDificil)), dificil);

    // Cancelled: the empty text.
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_EQ(MantenimientoRegistro(parametros, datos), QString());

    // Two definitions and one data line.
    presentador->answerModal([](QDialog &) { return int(QDialog::Accepted); });
    EXPECT_EQ(MantenimientoRegistro(QStringLiteral("DefinicionCampos=A,ftString,5;B,ftString,5"),
                                    QStringLiteral("x")),
              QStringLiteral("A=x\r\nB=\r\n"));
}

// A viewer made after another stands where the last one was closed.
TEST_F(VisorCampos, RecuerdaSuPosicion)
{
    auto primero = visor("VisorCampos", {{QStringLiteral("A"), QStringLiteral("1")}});
    presentador->answerModal([&](QDialog &) {
        primero->move(120, 80);
        return int(QDialog::Rejected);
    });
    primero->MostrarModal();
    const PosicionVisor recordada = PosicionVisorCampos();
    EXPECT_EQ(recordada.Left, 120);
    EXPECT_EQ(recordada.Top, 80);
    EXPECT_EQ(recordada.Width, TfGENEVLIS::kAnchoDiseno);
    auto segundo = visor("VisorCampos", {{QStringLiteral("A"), QStringLiteral("1")}});
    EXPECT_EQ(segundo->pos(), QPoint(120, 80));
    EXPECT_EQ(segundo->height(), recordada.Height);
}
