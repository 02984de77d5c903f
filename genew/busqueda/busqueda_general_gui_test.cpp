// The general search form driven offscreen on each engine through the entry procedures: typing,
// modes, field filters, the local sort, the result for one and several rows, empty key values,
// positioning the caller's table, the user's stored layout, the classic form's hook and the hooks
// the framework calls.
#include "busqueda/busqueda_general.h"
#include "busqueda/enlace_busqueda_clasica.h"
#include "busqueda/entradas_busqueda.h"

#include "datamodule/registros_db_test_support.h"
#include "datamodule/sentencias_sql.h"

#include "busqueda/visor_memo.h"

#include "data/data_source.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/query.h"
#include "services/manejadores_estandar.h"
#include "services/teclas_estandar.h"

#include "base/scripted_presenter.h"
#include "dataset/field.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <optional>

namespace busqueda_general_gui_test {

QStringList textos(const QVariant &v)
{
    QStringList lista;
    for (const QVariant &e : v.toList())
        lista.append(e.toString());
    return lista;
}

// The values of a field over the rows of the data set, from the first.
QStringList columna(plat::DataSet &datos, const char *campo)
{
    QStringList valores;
    for (datos.First(); !datos.Eof(); datos.Next())
        valores.append(datos.FieldByName(QString::fromLatin1(campo))->AsString());
    datos.First();
    return valores;
}

void irAFila(plat::DataSet &datos, const char *campo, const QString &valor)
{
    for (datos.First(); !datos.Eof(); datos.Next()) {
        if (datos.FieldByName(QString::fromLatin1(campo))->AsString() == valor)
            return;
    }
    ADD_FAILURE() << "no row " << valor.toStdString();
}

// Takes the addresses the desktop is asked to open (QDesktopServices' handler of a scheme), so
// that the program's own opener runs to its end without starting a browser.
class DireccionesAbiertas : public QObject
{
    Q_OBJECT

public:
    DireccionesAbiertas()
    {
        for (const char *esquema : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(esquema), this, "abrir");
    }
    ~DireccionesAbiertas() override
    {
        for (const char *esquema : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(esquema));
    }
    Q_INVOKABLE void abrir(const QUrl &Direccion) { Abiertas.append(Direccion.toString()); }

    QStringList Abiertas;
};

} // namespace busqueda_general_gui_test

using namespace busqueda_general_gui_test;

class BusquedaGeneralGui : public RegistrosDbTest
{
protected:
    using Guion = std::function<int(TfGENEBUSG &)>;

    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({
            QStringLiteral("CREATE TABLE ARTICULO (Codigo VARCHAR(10) DEFAULT '' NOT NULL, "
                           "Descripcion VARCHAR(60) NULL, Familia VARCHAR(15) DEFAULT '' NULL, "
                           "Stock INT DEFAULT 0 NULL, CONSTRAINT ARTICULO_Clave1 PRIMARY KEY "
                           "(Codigo))"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('A1', 'Mesa de roble', 'MUEBLE', 10)"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('A2', 'Silla plegable', 'MUEBLE', 200)"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('A3', 'Camión', 'JUGUETE', 0)"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('A5', 'tapa_rosca', 'FERRETERIA', 1000)"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('B1', 'MESÓN rústico', 'MUEBLE', 2)"),
            QStringLiteral("CREATE TABLE LINEAS (Serie VARCHAR(10) DEFAULT '' NOT NULL, Numero "
                           "INT DEFAULT 0 NOT NULL, Texto VARCHAR(20) NULL, CONSTRAINT "
                           "LINEAS_Clave1 PRIMARY KEY (Serie, Numero))"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('', 1, 'sin serie')"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('NULL', 2, 'serie NULL')"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('B', 3, 'serie B')"),
        });
        EnlaceEditorRegistroINI() = nullptr;
        EnlaceBusquedaClasica() = nullptr;
    }

    void TearDown() override
    {
        EnlaceEditorRegistroINI() = nullptr;
        EnlaceBusquedaClasica() = nullptr;
        Servicios().BusquedaClasicaActivada = false;
        RegistrosDbTest::TearDown();
    }

    void guion(Guion paso)
    {
        presentador->answerModal(
            [paso](QDialog &d) { return paso(dynamic_cast<TfGENEBUSG &>(d)); });
    }

    static int aceptar(TfGENEBUSG &f)
    {
        f.pbAceptar->click();
        return f.result();
    }

    static void buscar(TfGENEBUSG &f, const QString &texto)
    {
        f.TextoABuscar->setText(texto);
        f.pbBuscar->click();
    }
};
INSTANTIATE_FOR_ENGINES(BusquedaGeneralGui);

// Typing words finds the rows through the table's key windows; the chosen row's key comes back.
// The title click sorts descending, then ascending.
TEST_P(BusquedaGeneralGui, EligeUnaFilaYDevuelveSuClave)
{
    guion([](TfGENEBUSG &f) {
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Búsqueda General en la tabla ARTICULO"));
        EXPECT_EQ(f.Resultados(), nullptr); // no search runs without a filter
        buscar(f, QStringLiteral("MUEBLE"));
        EXPECT_EQ(f.pb_ConmutarBusqueda->text(), QStringLiteral("C"));
        plat::DataSet *datos = f.Resultados();
        EXPECT_EQ(datos, static_cast<plat::DataSet *>(f.Tabla1));
        EXPECT_EQ(columna(*datos, "Codigo"), QStringList({"A1", "A2", "B1"}));
        const int descripcion =
            f.DBGrid1->Columns().PorCampo(QStringLiteral("Descripcion"))->Index();
        f.DBGrid1TitleClick(descripcion);
        EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"A2", "B1", "A1"}));
        f.DBGrid1TitleClick(descripcion);
        EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"A1", "B1", "A2"}));
        irAFila(*f.Resultados(), "Codigo", QStringLiteral("B1"));
        return aceptar(f);
    });
    const QVariant resultado = BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
    EXPECT_EQ(textos(resultado), QStringList({"B1"}));
    EXPECT_EQ(fGENEBUSG().Resultado, QStringLiteral("B1"));

    guion([](TfGENEBUSG &f) { return f.pbCancelar->click(), f.result(); });
    EXPECT_TRUE(BuscarDatos(QStringLiteral("ARTICULO"), 0, QString()).isNull());
    EXPECT_TRUE(BuscarDatos(QString(), 0, QString()).isNull()); // no form
}

// The navigator moves the result's current record, and the grid with it; the help button opens
// the video list's address through the services form's opener.
TEST_P(BusquedaGeneralGui, NavegadorYVideoDeAyuda)
{
    DireccionesAbiertas escritorio;
    form().ListaDAZEVEVDE = {QStringLiteral("Búsqueda_General=ayuda.example.org/busqueda")};
    guion([&](TfGENEBUSG &f) {
        f.show();
        buscar(f, QStringLiteral("MUEBLE"));
        plat::DataSet *datos = f.Resultados();
        EXPECT_NE(datos, nullptr);
        const auto boton = [&f](const char *nombre) {
            auto *b = f.DBNavigator1->findChild<QToolButton *>(QString::fromLatin1(nombre));
            EXPECT_NE(b, nullptr) << nombre;
            return b;
        };
        const auto actual = [&] {
            EXPECT_EQ(f.DBGrid1->currentIndex().row(), datos->RecNo() - 1);
            return datos->FieldByName(QStringLiteral("Codigo"))->AsString();
        };
        EXPECT_EQ(boton("DBNavigator1Primero")->toolTip(), QStringLiteral("Ir al Primer Registro"));
        EXPECT_EQ(boton("DBNavigator1Ultimo")->toolTip(), QStringLiteral("Ir al Ultimo Registro"));
        boton("DBNavigator1Ultimo")->click();
        EXPECT_EQ(actual(), QStringLiteral("B1"));
        boton("DBNavigator1Anterior")->click();
        EXPECT_EQ(actual(), QStringLiteral("A2"));
        boton("DBNavigator1Primero")->click();
        EXPECT_EQ(actual(), QStringLiteral("A1"));
        boton("DBNavigator1Siguiente")->click();
        EXPECT_EQ(actual(), QStringLiteral("A2"));

        EXPECT_EQ(f.pbAyuda_BusquedaGeneral->toolTip(),
                  QStringLiteral("Ver el vídeo de ayuda (Búsqueda General)"));
        f.pbAyuda_BusquedaGeneral->click();
        if (qEnvironmentVariableIsSet("DUVUROV_CAPTURAS")) {
            f.resize(800, 450);
            f.grab().save(QStringLiteral("/tmp/busqueda_general.png"));
        }
        return aceptar(f);
    });
    // The row the navigator left current is the one chosen.
    EXPECT_EQ(textos(BuscarDatos(QStringLiteral("ARTICULO"), 0, QString())), QStringList({"A2"}));
    EXPECT_EQ(escritorio.Abiertas,
              QStringList{QStringLiteral("http://ayuda.example.org/busqueda")});

    // Without an address for the form's video: a warning, nothing opened.
    form().ListaDAZEVEVDE.clear();
    escritorio.Abiertas.clear();
    presentador->clear();
    guion([](TfGENEBUSG &f) {
        f.pbAyuda_BusquedaGeneral->click();
        return int(QDialog::Rejected);
    });
    BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
    EXPECT_TRUE(escritorio.Abiertas.isEmpty());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral("¡La URL no es correcta!")});
}

// The mode follows the typed prefix; the direct values filter only one search; the mode button
// cycles D, C, R, L.
TEST_P(BusquedaGeneralGui, ModosYValoresDirectos)
{
    guion([](TfGENEBUSG &f) {
        f.show();
        buscar(f, QStringLiteral("*A3"));
        EXPECT_EQ(f.pb_ConmutarBusqueda->text(), QStringLiteral("D"));
        EXPECT_EQ(f.lbTipoBusqueda->text(), QStringLiteral("Búsqueda Directa"));
        EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"A3"}));
        EXPECT_EQ(f.FiltroCampos.first(), QStringLiteral("Codigo=")); // reset after the search
        f.pb_ConmutarBusquedaClick();
        EXPECT_EQ(f.TextoABuscar->text(), QStringLiteral("A3"));
        EXPECT_EQ(f.lbTipoBusqueda->text(), QStringLiteral("Búsqueda Comprehensiva"));
        f.pb_ConmutarBusquedaClick();
        EXPECT_EQ(f.TextoABuscar->text(), QStringLiteral("&A3"));
        EXPECT_EQ(f.pb_ConmutarBusqueda->text(), QStringLiteral("R"));
        f.ConmutarATipoBusqueda(QStringLiteral("L>>Familia"));
        EXPECT_EQ(f.TextoABuscar->text(), QStringLiteral("Buscar en Familia>> "));
        EXPECT_EQ(f.lbTipoBusqueda->text(), QStringLiteral("Búsqueda Limitada"));
        buscar(f, QStringLiteral("Buscar en Familia>> juguete"));
        EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"A3"}));
        f.LimpiarBusqueda();
        EXPECT_EQ(f.TextoABuscar->text(), QString());
        EXPECT_EQ(f.pb_ConmutarBusqueda->text(), QStringLiteral("C"));
        return aceptar(f);
    });
    EXPECT_EQ(textos(BuscarDatos(QStringLiteral("ARTICULO"), 0, QString())), QStringList({"A3"}));
}

// The field filter dialog: a value that fails its check opens the dialog again with what was
// typed; a valid one runs the search; a cancelled dialog keeps the filters.
TEST_P(BusquedaGeneralGui, FiltroPorCampos)
{
    QStringList actuales;
    QStringList respuestas = {QStringLiteral("Codigo=\r\nStock=abc"),
                              QStringLiteral("Codigo=\r\nStock=>100"), QStringLiteral("Cancelada")};
    EnlaceEditorRegistroINI() = [&](const EdicionRegistroINI &e) {
        EXPECT_EQ(e.Titulo, QStringLiteral("Filtrado por campos"));
        actuales.append(e.Actual);
        return respuestas.takeFirst();
    };
    guion([](TfGENEBUSG &f) {
        f.show();
        f.pbFiltrar->click();
        EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"A2", "A5"}));
        f.pbFiltrar->click(); // cancelled: the filters stay
        EXPECT_TRUE(f.FiltroCampos.contains(QStringLiteral("Stock=>100")));
        buscar(f, QStringLiteral("*A1"));
        f.pbFiltrar->click(); // refused over a direct text
        return aceptar(f);
    });
    BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
    ASSERT_EQ(actuales.size(), 3);
    EXPECT_EQ(actuales[1], QStringLiteral("Codigo=\r\nStock=abc"));
    EXPECT_TRUE(
        presentador->texts(plat::Presenter::Kind::Warning)
            .contains(QStringLiteral("¡El valor de Stock es incorrecto! Repita por favor.")));
    EXPECT_TRUE(
        presentador->texts(plat::Presenter::Kind::Information)
            .contains(QStringLiteral("No es posible filtrar registros en una búsqueda directa")));
}

// A two-column key gives two elements; an empty key value is an empty element and a value that
// is the text "NULL" stays "NULL"; several rows give "|"-joined keys.
TEST_P(BusquedaGeneralGui, ClavesVaciasYMultiseleccion)
{
    for (const char *serie : {"", "NULL"}) {
        guion([serie](TfGENEBUSG &f) {
            f.show();
            buscar(f, QStringLiteral("serie"));
            irAFila(*f.Resultados(), "Serie", QString::fromLatin1(serie));
            return aceptar(f);
        });
        const QString numero = *serie ? QStringLiteral("2") : QStringLiteral("1");
        EXPECT_EQ(textos(BuscarDatos(QStringLiteral("LINEAS"), 0, QString())),
                  QStringList({QString::fromLatin1(serie), numero}));
    }
    guion([](TfGENEBUSG &f) {
        f.show();
        buscar(f, QStringLiteral("serie"));
        EXPECT_EQ(f.Resultados(), static_cast<plat::DataSet *>(f.Query1));
        f.DBGrid1->clearSelection();
        f.DBGrid1->selectionModel()->select(f.DBGrid1->model()->index(0, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
        f.DBGrid1->selectionModel()->select(f.DBGrid1->model()->index(2, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
        return aceptar(f);
    });
    EXPECT_EQ(textos(BuscarDatos(QStringLiteral("LINEAS"), 0, QStringLiteral("Multiseleccion"))),
              QStringList({"|1", "NULL|2"}));
}

// The caller's table stands on the chosen record; a restrictive filter shows its rows at once.
TEST_P(BusquedaGeneralGui, PosicionaLaTablaDelLlamante)
{
    TOKTTable &articulos = tabla(QStringLiteral("ARTICULO"));
    ASSERT_EQ(articulos.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A1"));
    guion([](TfGENEBUSG &f) {
        f.show();
        buscar(f, QStringLiteral("rústico"));
        return aceptar(f);
    });
    EXPECT_EQ(textos(BuscarDatosTabla(articulos, 0, QString())), QStringList({"B1"}));
    EXPECT_EQ(articulos.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("B1"));

    guion([](TfGENEBUSG &f) {
        f.show();
        EXPECT_NE(f.Resultados(), nullptr);
        EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"A1", "A2", "B1"}));
        irAFila(*f.Resultados(), "Codigo", QStringLiteral("A2"));
        return aceptar(f);
    });
    EXPECT_EQ(textos(BuscarDatosConFiltro(QStringLiteral("ARTICULO"), 0,
                                          QStringLiteral("Familia = 'MUEBLE'"), QString())),
              QStringList({"A2"}));
    // The filter served that search only; the default value too.
    guion([](TfGENEBUSG &f) {
        EXPECT_EQ(f.TextoABuscar->text(), QStringLiteral("A1"));
        EXPECT_EQ(f.FiltroRestrictivo, QString());
        f.reject();
        return f.result();
    });
    BuscarDatosPorDefecto(QStringLiteral("ARTICULO"), 0, QString(), QStringLiteral("A1"),
                          QString());
    guion([](TfGENEBUSG &f) {
        EXPECT_EQ(f.TextoABuscar->text(), QString());
        f.reject();
        return f.result();
    });
    BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
    EXPECT_EQ(ParamBuscar().Filtro, QString());
}

// A column moved and kept on close is stored for the user and applied at the next opening.
TEST_P(BusquedaGeneralGui, FormatoDeRejillaDelUsuario)
{
    presentador->answerQuestion(true);
    guion([](TfGENEBUSG &f) {
        f.show();
        buscar(f, QStringLiteral("mueble"));
        QHeaderView *cabecera = f.DBGrid1->horizontalHeader();
        const int logica = f.DBGrid1->Columns().PorCampo(QStringLiteral("Stock"))->Index();
        cabecera->moveSection(cabecera->visualIndex(logica), 0);
        EXPECT_TRUE(f.DBGrid1Modificado);
        return aceptar(f);
    });
    BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
    guion([](TfGENEBUSG &f) {
        EXPECT_EQ(f.CfgDBGridColumns.value(0).section(u' ', 0, 0), QStringLiteral("Stock"));
        f.show();
        buscar(f, QStringLiteral("mueble"));
        const QHeaderView *cabecera = f.DBGrid1->horizontalHeader();
        EXPECT_EQ(f.DBGrid1->Modelo().Columna(cabecera->logicalIndex(0))->FieldName(),
                  QStringLiteral("Stock"));
        f.reject();
        return f.result();
    });
    BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// With the classic search switched on, the entries go through its hook: nothing chosen until
// it is installed; once installed it gets the caller's filter and columns, and its "NULL" lines
// are empty elements.
TEST_P(BusquedaGeneralGui, BusquedaClasicaPorSuEnlace)
{
    Servicios().BusquedaClasicaActivada = true;
    EXPECT_TRUE(BuscarDatos(QStringLiteral("ARTICULO"), 0, QString()).isNull());
    ParametrosBusquedaClasica recibidos;
    EnlaceBusquedaClasica() = [&](const ParametrosBusquedaClasica &p) {
        recibidos = p;
        return std::optional<QStringList>(QStringList{QStringLiteral("NULL"), QStringLiteral("7")});
    };
    EXPECT_EQ(textos(BuscarDatosPorDefecto(QStringLiteral("LINEAS"), 2,
                                           QStringLiteral("Numero > 1"), QStringLiteral("x"),
                                           QStringLiteral("CamposVisibles=Serie,Numero"))),
              QStringList({"", "7"}));
    EXPECT_EQ(recibidos.NombreTabla, QStringLiteral("dbo.LINEAS"));
    EXPECT_EQ(recibidos.Filtro, QStringLiteral("Numero > 1"));
    EXPECT_EQ(recibidos.CamposVisibles, QStringLiteral("Serie,Numero"));
    EXPECT_EQ(recibidos.IndiceBusqueda, 2);
    EXPECT_EQ(recibidos.DatoABuscar, QStringLiteral("x"));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Modal), QStringList());
}

// The framework's search hook opens this form once installed.
TEST_P(BusquedaGeneralGui, EnlacesDelMarco)
{
    InstalarBusquedaGeneral();
    ASSERT_TRUE(HerramientasManejadores().BuscarDatos);
    guion([](TfGENEBUSG &f) {
        f.show();
        buscar(f, QStringLiteral("*A5"));
        return aceptar(f);
    });
    EXPECT_EQ(textos(HerramientasManejadores().BuscarDatos(QStringLiteral("ARTICULO"), QString())),
              QStringList({"A5"}));
    HerramientasManejadores().BuscarDatos = nullptr;
    HerramientasTeclas().BusquedaDobleClic = nullptr;
}

// A table of the general database is read on the general database's connection: the signed-on
// user's row of USUARIO, which the company's database does not have.
TEST_P(BusquedaGeneralGui, TablaDeLaBaseGeneral)
{
    guion([](TfGENEBUSG &f) {
        f.show();
        buscar(f, QStringLiteral("*ADMIN"));
        EXPECT_NE(f.Resultados(), nullptr);
        EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"ADMIN"}));
        return aceptar(f);
    });
    EXPECT_EQ(textos(BuscarDatos(QStringLiteral("USUARIO"), 0, QString())), QStringList({"ADMIN"}));
}

// The settings dialog: the chosen mode applies at once and, stored for the user, at the next
// opening; "Mostrar Resultados Siempre=SI" runs the search as the form shows. A cancelled dialog
// changes nothing.
TEST_P(BusquedaGeneralGui, ConfiguracionDeLaBusqueda)
{
    QStringList respuestas = {QStringLiteral("Cancelada"),
                              QStringLiteral("Número Máximo de Registros a Mostrar=Todos\r\n"
                                             "Modalidad de Búsqueda por Defecto=Directa\r\n"
                                             "Mostrar Resultados Siempre=SI")};
    EnlaceEditorRegistroINI() = [&](const EdicionRegistroINI &e) {
        EXPECT_EQ(e.Titulo, QStringLiteral("Configuración de la búsqueda"));
        EXPECT_TRUE(e.Valores.contains(QStringLiteral("Formato de Rejilla=Auto;Personalizado")));
        return respuestas.takeFirst();
    };
    guion([](TfGENEBUSG &f) {
        f.show();
        f.pbConfigurar->click();
        EXPECT_EQ(f.pb_ConmutarBusqueda->text(), QStringLiteral("C"));
        f.pbConfigurar->click();
        EXPECT_EQ(f.pb_ConmutarBusqueda->text(), QStringLiteral("D"));
        EXPECT_EQ(f.TextoABuscar->text(), QStringLiteral("*"));
        f.reject();
        return f.result();
    });
    BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
    guion([](TfGENEBUSG &f) {
        f.show();
        EXPECT_EQ(f.pb_ConmutarBusqueda->text(), QStringLiteral("D"));
        EXPECT_NE(f.Resultados(), nullptr); // shown at once
        EXPECT_EQ(columna(*f.Resultados(), "Codigo").size(), 5);
        f.reject();
        return f.result();
    });
    BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
    EXPECT_TRUE(respuestas.isEmpty());
}

// The cells that hold a searched word are drawn in red, a filtered column in fuchsia; the other
// cells keep the grid's own colours.
TEST_P(BusquedaGeneralGui, ColoresDeLasCeldas)
{
    auto pixeles = [](TOKTDBGrid &g, const char *campo, int fila, auto color) {
        const QImage imagen = g.viewport()->grab().toImage();
        const int c = g.Columns().PorCampo(QString::fromLatin1(campo))->Index();
        const QRect zona = g.visualRect(g.model()->index(fila, c));
        int n = 0;
        for (int y = zona.top(); y <= zona.bottom(); ++y) {
            for (int x = zona.left(); x <= zona.right(); ++x)
                n += color(QColor(imagen.pixel(x, y)));
        }
        return n;
    };
    const auto rojo = [](const QColor &c) {
        return c.red() > 150 && c.green() < 90 && c.blue() < 90;
    };
    const auto fucsia = [](const QColor &c) {
        return c.red() > 150 && c.green() < 90 && c.blue() > 150;
    };
    EnlaceEditorRegistroINI() = [](const EdicionRegistroINI &) {
        return QStringLiteral("Stock=>100");
    };
    guion([&](TfGENEBUSG &f) {
        f.resize(600, 400);
        f.show();
        buscar(f, QStringLiteral("mueble"));
        irAFila(*f.Resultados(), "Codigo", QStringLiteral("B1")); // row 0 is not the current one
        EXPECT_GT(pixeles(*f.DBGrid1, "Familia", 0, rojo), 0);
        EXPECT_EQ(pixeles(*f.DBGrid1, "Descripcion", 0, rojo), 0);
        EXPECT_EQ(pixeles(*f.DBGrid1, "Stock", 0, fucsia), 0);
        f.TextoABuscar->clear();
        f.pbFiltrar->click();
        f.Resultados()->Last();
        EXPECT_GT(pixeles(*f.DBGrid1, "Stock", 0, fucsia), 0);
        EXPECT_EQ(pixeles(*f.DBGrid1, "Familia", 0, rojo), 0);
        f.reject();
        return f.result();
    });
    BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
}

namespace busqueda_general_gui_test {

// A scripted presenter that runs a step while a question is asked.
class PresentadorConPaso : public plat::ScriptedPresenter
{
public:
    bool question(const QString &caption, const QString &text, bool defaultYes) override
    {
        if (alPreguntar)
            alPreguntar();
        return ScriptedPresenter::question(caption, text, defaultYes);
    }
    std::function<void()> alPreguntar;
};

void activar(QWidget &Ventana)
{
    Ventana.show();
    Ventana.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Ventana));
}

} // namespace busqueda_general_gui_test

// The form's keys reach it before its controls: F2 in the search box chooses the limited column
// and never opens a search inside the search; Enter in the box searches (also when Enter moves
// to the next control); Enter on the grid picks the row; Esc cancels.
TEST_P(BusquedaGeneralGui, TeclasDelFormulario)
{
    db->execute(QStringLiteral("CREATE INDEX ARTICULO_Clave2 ON ARTICULO (Familia)"));
    InstalarBusquedaGeneral();
    int busquedasAnidadas = 0;
    HerramientasTeclas().BusquedaDobleClic = [&](QWidget &) { ++busquedasAnidadas; };
    for (const bool introSiguiente : {false, true}) {
        Servicios().IntroSiguienteControl = introSiguiente;
        guion([](TfGENEBUSG &f) {
            activar(f);
            f.TextoABuscar->setFocus();
            QTest::keyClick(f.TextoABuscar, Qt::Key_F2);
            EXPECT_EQ(f.TextoABuscar->text(), QStringLiteral("Buscar en Familia>> "));
            f.LimpiarBusqueda();
            QTest::keyClicks(f.TextoABuscar, "roble");
            QTest::keyClick(f.TextoABuscar, Qt::Key_Return);
            EXPECT_NE(f.Resultados(), nullptr);
            EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"A1"}));
            EXPECT_TRUE(f.isVisible()); // still open
            f.DBGrid1->setFocus();
            QTest::keyClick(f.DBGrid1, Qt::Key_Return);
            return f.result();
        });
        EXPECT_EQ(textos(BuscarDatos(QStringLiteral("ARTICULO"), 0, QString())),
                  QStringList({"A1"}));
    }
    Servicios().IntroSiguienteControl = false;
    EXPECT_EQ(busquedasAnidadas, 0);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Modal).size(), 2);

    // Esc closes the form without a choice: it is hidden, and finished says "rejected" (the
    // result alone proves nothing: it is "rejected" before any key).
    std::optional<int> terminado;
    guion([&terminado](TfGENEBUSG &f) {
        activar(f);
        const QMetaObject::Connection aviso =
            QObject::connect(&f, &QDialog::finished, [&terminado](int r) { terminado = r; });
        f.TextoABuscar->setFocus();
        QTest::keyClick(f.TextoABuscar, Qt::Key_Escape);
        QObject::disconnect(aviso);
        EXPECT_FALSE(f.isVisible());
        return f.result();
    });
    EXPECT_TRUE(BuscarDatos(QStringLiteral("ARTICULO"), 0, QString()).isNull());
    EXPECT_EQ(terminado, std::optional<int>(QDialog::Rejected));
    Servicios().ListadoCancelado = false;
    HerramientasManejadores().BuscarDatos = nullptr;
    HerramientasTeclas().BusquedaDobleClic = nullptr;
}

// A memo column's ellipsis, clicked or reached with Ctrl+Enter, shows the current row's memo
// read-only in the memo viewer.
TEST_P(BusquedaGeneralGui, ElPuntoSuspensivoDelMemoAbreElVisor)
{
    ejecutar({
        QStringLiteral("CREATE TABLE NOTA (Numero INT DEFAULT 0 NOT NULL, Notas TEXT NULL, "
                       "CONSTRAINT NOTA_Clave1 PRIMARY KEY (Numero))"),
        QStringLiteral("INSERT INTO NOTA VALUES (1, 'primera nota')"),
        QStringLiteral("INSERT INTO NOTA VALUES (2, 'segunda nota')"),
    });
    QStringList vistos;
    guion([this, &vistos](TfGENEBUSG &f) {
        f.resize(600, 400);
        activar(f);
        buscar(f, QStringLiteral("nota"));
        const ColumnaRejilla *columnaNotas = f.DBGrid1->Columns().PorCampo(QStringLiteral("Notas"));
        EXPECT_NE(columnaNotas, nullptr);
        if (!columnaNotas)
            return f.reject(), f.result();
        const int notas = columnaNotas->Index();
        for (int i = 0; i < 2; ++i) {
            presentador->answerModal([&vistos](QDialog &d) {
                auto &v = dynamic_cast<TfGENEVMEM &>(d);
                EXPECT_TRUE(v.Memo->isReadOnly());
                vistos.append(v.windowTitle() + u'|' + v.Memo->toPlainText());
                return int(QDialog::Rejected);
            });
        }
        f.DBGrid1->setFocus();
        f.DBGrid1->setCurrentIndex(f.DBGrid1->model()->index(1, notas));
        QTest::keyClick(f.DBGrid1, Qt::Key_Return, Qt::ControlModifier);
        f.DBGrid1->setCurrentIndex(f.DBGrid1->model()->index(0, 0));
        const QRect celda = f.DBGrid1->visualRect(f.DBGrid1->model()->index(0, notas));
        QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {},
                          QPoint(celda.right() - 3, celda.center().y()));
        EXPECT_TRUE(f.isVisible());
        return aceptar(f);
    });
    EXPECT_EQ(textos(BuscarDatos(QStringLiteral("NOTA"), 0, QString())), QStringList({"1"}));
    EXPECT_EQ(vistos, QStringList({"Búsqueda General; Campo Notas|segunda nota",
                                   "Búsqueda General; Campo Notas|primera nota"}));
}

// With a language in force the form's texts, hints and column titles are translated when it is
// shown, from the Spanish each time.
TEST_P(BusquedaGeneralGui, TraduceElFormularioAlMostrarse)
{
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("TXIDIOMA"),
                                          QStringLiteral("DatabaseGeneral"), QString()));
    for (const auto &[clave, texto] :
         {std::pair{"Buscar", "Search"}, std::pair{"Hacer efectiva la búsqueda", "Run the search"},
          std::pair{"Texto a buscar", "Text to find"}, std::pair{"Descripcion", "Description"}}) {
        baseGeneral().execute(
            QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES ('EN', ?, ?)"),
            {QString::fromUtf8(clave), QString::fromUtf8(texto)});
    }
    for (const bool ingles : {true, false}) {
        Servicios().IdiomaAplicacion = ingles ? QStringLiteral("EN") : QString();
        guion([ingles](TfGENEBUSG &f) {
            f.show();
            EXPECT_EQ(f.pbBuscar->text(),
                      ingles ? QStringLiteral("Search") : QStringLiteral("Buscar"));
            EXPECT_EQ(f.pbBuscar->toolTip(), ingles ? QStringLiteral("Run the search")
                                                    : QStringLiteral("Hacer efectiva la búsqueda"));
            buscar(f, QStringLiteral("mesa"));
            EXPECT_EQ(f.DBGrid1->Columns().PorCampo(QStringLiteral("Descripcion"))->TitleCaption(),
                      ingles ? QStringLiteral("Description") : QStringLiteral("Descripcion"));
            f.reject();
            return f.result();
        });
        BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
    }
    Servicios().IdiomaAplicacion.clear();
}

// The first window of a search runs under the "Tiempo de Espera Máximo" setting: when it runs
// out the user is asked; "NO" gives up with a warning and an empty grid, "SI" waits without
// limit and shows the rows.
TEST_P(BusquedaGeneralGui, TiempoDeEsperaDeLaVentanaDeClaves)
{
    ejecutar({QStringLiteral("CREATE TABLE DIGITOS (D INTEGER DEFAULT 0)")});
    for (int d = 0; d < 10; ++d)
        db->execute(QStringLiteral("INSERT INTO DIGITOS (D) VALUES (?)"), {d});
    modulo->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("DatosBusquedaG"),
                                       QStringLiteral("ARTICULO:(TEMáximo:1)"));
    // Ten thousand million combinations: far more than a second's work on any machine.
    const QString lento = QStringLiteral(
        "(SELECT COUNT(*) FROM DIGITOS a, DIGITOS b, DIGITOS c, DIGITOS d, DIGITOS e, DIGITOS f, "
        "DIGITOS g, DIGITOS h, DIGITOS i, DIGITOS j) > 0");
    auto propio = std::make_unique<PresentadorConPaso>();
    PresentadorConPaso &guionPropio = *propio;
    std::unique_ptr<plat::Presenter> anterior = plat::setPresenter(std::move(propio));

    const QString pregunta =
        QStringLiteral("El tiempo de espera para la consulta se ha agotado. ¿Desea continuar en "
                       "cualquier caso con el proceso?. Puede llevar un tiempo.");
    guionPropio.answerQuestion(false);
    guionPropio.answerModal([](QDialog &d) {
        auto &f = dynamic_cast<TfGENEBUSG &>(d);
        EXPECT_TRUE(f.Configuracion.contains(QStringLiteral("Tiempo de Espera Máximo=1")));
        f.show();
        EXPECT_EQ(f.Resultados(), nullptr);
        f.reject();
        return f.result();
    });
    EXPECT_TRUE(BuscarDatosConFiltro(QStringLiteral("ARTICULO"), 0, lento, QString()).isNull());
    EXPECT_EQ(guionPropio.texts(plat::Presenter::Kind::Question), QStringList{pregunta});
    EXPECT_TRUE(guionPropio.texts(plat::Presenter::Kind::Warning)
                    .contains(QStringLiteral("No ha sido posible realizar la búsqueda")));

    guionPropio.clear();
    guionPropio.answerQuestion(true);
    guionPropio.alPreguntar = [this] {
        db->execute(QStringLiteral("DELETE FROM DIGITOS WHERE D > 1"));
    };
    guionPropio.answerModal([](QDialog &d) {
        auto &f = dynamic_cast<TfGENEBUSG &>(d);
        f.show();
        EXPECT_NE(f.Resultados(), nullptr);
        if (f.Resultados())
            irAFila(*f.Resultados(), "Codigo", QStringLiteral("A3"));
        return aceptar(f);
    });
    EXPECT_EQ(textos(BuscarDatosConFiltro(QStringLiteral("ARTICULO"), 0, lento, QString())),
              QStringList({"A3"}));
    EXPECT_EQ(guionPropio.texts(plat::Presenter::Kind::Question), QStringList{pregunta});
    EXPECT_TRUE(guionPropio.allAnswersUsed());
    plat::setPresenter(std::move(anterior));
}

// The main frame's change of company picks among the user's companies in the general search on
// EMPRESA (a table of the general database), restricted to them.
TEST_P(BusquedaGeneralGui, BusquedaDeEmpresa)
{
    ASSERT_TRUE(
        DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM EMPRESA"),
                                              QStringLiteral("DatabaseGeneral"))
            .Correcto);
    for (const char *fila : {"71, 'Uno'", "72, 'Dos'", "73, 'Tres'"}) {
        baseGeneral().execute(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (") +
                              QString::fromLatin1(fila) + u')');
    }
    guion([](TfGENEBUSG &f) {
        f.show();
        EXPECT_NE(f.Resultados(), nullptr); // the restriction shows the rows at once
        EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"71", "73"}));
        irAFila(*f.Resultados(), "Codigo", QStringLiteral("73"));
        return aceptar(f);
    });
    EXPECT_EQ(BuscarEmpresa(QStringLiteral("Codigo IN (71, 73)")), std::optional<int>(73));
    guion([](TfGENEBUSG &f) { return f.pbCancelar->click(), f.result(); });
    EXPECT_EQ(BuscarEmpresa(QStringLiteral("Codigo IN (71, 73)")), std::nullopt);
}

// A column moved in one opening, and not kept as the user's layout, leaves the next openings,
// of another table or of the same one, with the columns of their own search in field order.
TEST_P(BusquedaGeneralGui, LasColumnasMovidasNoPasanALaSiguienteApertura)
{
    const auto campos = [](TfGENEBUSG &f) {
        QStringList nombres;
        for (int i = 0; i < f.DBGrid1->Columns().Count(); ++i)
            nombres.append(f.DBGrid1->Columns()[i]->FieldName());
        return nombres;
    };
    presentador->answerQuestion(false); // the moved order is not kept
    guion([](TfGENEBUSG &f) {
        f.show();
        buscar(f, QStringLiteral("mueble"));
        QHeaderView *cabecera = f.DBGrid1->horizontalHeader();
        const int logica = f.DBGrid1->Columns().PorCampo(QStringLiteral("Stock"))->Index();
        cabecera->moveSection(cabecera->visualIndex(logica), 0);
        f.reject();
        return f.result();
    });
    BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
    QList<QStringList> vistos;
    for (const char *tabla : {"LINEAS", "ARTICULO"}) {
        guion([&](TfGENEBUSG &f) {
            f.show();
            buscar(f, QStringLiteral("e"));
            vistos.append(campos(f));
            f.reject();
            return f.result();
        });
        BuscarDatos(QString::fromLatin1(tabla), 0, QString());
    }
    EXPECT_EQ(vistos, QList<QStringList>({{"Serie", "Numero", "Texto"},
                                          {"Codigo", "Descripcion", "Familia", "Stock"}}));
    EXPECT_TRUE(presentador->allAnswersUsed());
}

#include "busqueda_general_gui_test.moc"

// The administrator makes the contains index of the table from the toolbar's context menu; the
// searches then find the same rows. Others see no such entry and are refused. Where the engine
// cannot keep the index (a table without a key on SQLite) the user is told, and the searches
// read the table.
TEST_P(BusquedaGeneralGui, IndiceDeBusquedaPorContenido)
{
    baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES "
                                         "('JEFE', 'Jefe', 'Administrador'), ('ANA', 'Ana', "
                                         "'Normal')"));
    ejecutar({QStringLiteral("CREATE TABLE NOTAS (Texto VARCHAR(20) NULL)"),
              QStringLiteral("INSERT INTO NOTAS VALUES ('nota de roble')")});
    auto creado = [](const char *tabla) {
        return QStringLiteral("Índice de búsqueda por contenido de la tabla ") +
               QLatin1String(tabla) +
               QStringLiteral(" creado: las palabras de tres o más caracteres se buscarán con él "
                              "en las columnas de búsqueda actuales.");
    };

    Servicios().UsuarioActual = QStringLiteral("ANA");
    presentador->clear();
    guion([](TfGENEBUSG &f) {
        EXPECT_FALSE(f.accionIndiceContenido->isVisible());
        f.CrearIndiceBusquedaContenido();
        return int(QDialog::Rejected);
    });
    BuscarDatos(QStringLiteral("ARTICULO"), 0, QString());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral("¡Es necesario ser un usuario con categoría de "
                                         "Administrador para realizar este proceso!")});
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Information).isEmpty());

    Servicios().UsuarioActual = QStringLiteral("JEFE");
    presentador->clear();
    guion([](TfGENEBUSG &f) {
        f.show();
        EXPECT_TRUE(f.PanelToolBar->actions().contains(f.accionIndiceContenido));
        EXPECT_EQ(f.PanelToolBar->contextMenuPolicy(), Qt::ActionsContextMenu);
        EXPECT_TRUE(f.accionIndiceContenido->isVisible());
        f.accionIndiceContenido->trigger();
        buscar(f, QStringLiteral("roble,rústico"));
        EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"A1", "B1"}));
        buscar(f, QStringLiteral("&mueble,ESA"));
        EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"A1"}));
        buscar(f, QStringLiteral("&camion,¬xyz"));
        EXPECT_EQ(columna(*f.Resultados(), "Codigo"), QStringList({"A3"}));
        return aceptar(f);
    });
    EXPECT_EQ(textos(BuscarDatos(QStringLiteral("ARTICULO"), 0, QString())), QStringList({"A3"}));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information),
              QStringList{creado("ARTICULO")});
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());

    presentador->clear();
    guion([](TfGENEBUSG &f) {
        f.CrearIndiceBusquedaContenido();
        buscar(f, QStringLiteral("roble"));
        EXPECT_EQ(columna(*f.Resultados(), "Texto"), QStringList({"nota de roble"}));
        return int(QDialog::Rejected);
    });
    BuscarDatos(QStringLiteral("NOTAS"), 0, QString());
    if (isPostgres()) {
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information),
                  QStringList{creado("NOTAS")});
    } else {
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
                  QStringList{QStringLiteral(
                      "No es posible crear el índice de búsqueda por contenido de la tabla NOTAS: "
                      "la base de datos no lo admite (en PostgreSQL hace falta la extensión "
                      "pg_trgm y que ninguna columna de búsqueda sea de fecha; en SQLite, que la "
                      "tabla tenga clave o algún índice). Las búsquedas seguirán leyendo la tabla "
                      "entera.")});
    }
}
